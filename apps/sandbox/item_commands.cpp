#include "apps/sandbox/item_commands.h"

#include <array>
#include <cmath>

#include "engine/core/log.h"

namespace sandbox {

using engine::Json;
using engine::Log;

namespace {

constexpr std::array<const char*, 4> kActions = {"spawn", "toPocket", "show", "fight"};
constexpr long long kMaxFrame = 1'000'000'000;
// Bounds of a spawn place: far beyond any level, and one turn either way.
constexpr double kMaxCoordinate = 100'000;
constexpr double kMaxYaw = 360;
constexpr size_t kMaxQuoted = 40;

// A name from the file as quoted in a log line, cut short so a huge one stays readable.
std::string Quoted(std::string_view text) {
  if (text.size() <= kMaxQuoted) return fmt::format("'{}'", text);
  return fmt::format("'{}...' ({} bytes)", text.substr(0, kMaxQuoted), text.size());
}

// Reads a spawn's "at": [x, z] or [x, z, yawDegrees].
bool ReadPlace(const Json& value, SpawnPlace& at, std::string& why) {
  if (!value.is_array() || value.size() < 2 || value.size() > 3) {
    why = "'at' must be [x, z] or [x, z, yawDegrees]";
    return false;
  }
  double v[3] = {0, 0, 0};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) {
      why = "'at' must be [x, z] or [x, z, yawDegrees]";
      return false;
    }
    v[i] = value[i].get<double>();
    const double limit = i < 2 ? kMaxCoordinate : kMaxYaw;
    if (!std::isfinite(v[i]) || std::abs(v[i]) > limit) {
      why = fmt::format("'at' is out of range: {}", value[i].dump());
      return false;
    }
  }
  at = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return true;
}

// Fills `cmd` from one entry, or says what is wrong with it.
bool ReadCommand(const Json& entry, ItemCommand& cmd, std::string& why) {
  if (!entry.is_object()) {
    why = "not an object";
    return false;
  }
  bool hasFrame = false;
  for (const auto& [key, value] : entry.items()) {
    if (key == "comment") continue;
    if (key == "frame") {
      if (!value.is_number_integer()) {
        why = "'frame' must be a whole number";
        return false;
      }
      // Unsigned values above the signed range read as negative, so they fail the range check too.
      const auto frame = value.get<long long>();
      if (frame < 0 || frame > kMaxFrame) {
        why = fmt::format("'frame' is out of range: {}", value.dump());
        return false;
      }
      cmd.frame = static_cast<int>(frame);
      hasFrame = true;
      continue;
    }
    if (key == "at") {
      SpawnPlace at;
      if (!ReadPlace(value, at, why)) return false;
      cmd.at = at;
      continue;
    }
    bool isAction = false;
    for (const char* action : kActions) isAction = isAction || key == action;
    if (!isAction) {
      why = fmt::format("unknown field {}", Quoted(key));
      return false;
    }
    if (!cmd.action.empty()) {
      why = fmt::format("has both '{}' and '{}'", cmd.action, key);
      return false;
    }
    if (!value.is_string()) {
      why = fmt::format("'{}' must be a string", key);
      return false;
    }
    cmd.action = key;
    cmd.type = value.get<std::string>();
  }
  if (!hasFrame) {
    why = "missing 'frame'";
    return false;
  }
  if (cmd.action.empty()) {
    why = "needs one of 'spawn', 'toPocket', 'show' or 'fight'";
    return false;
  }
  if (cmd.action == "fight" && cmd.type != "on" && cmd.type != "off") {
    why = "'fight' must be 'on' or 'off'";
    return false;
  }
  if (cmd.at && cmd.action != "spawn") {
    why = fmt::format("'at' goes with 'spawn', not '{}'", cmd.action);
    return false;
  }
  return true;
}

}  // namespace

std::vector<ItemCommand> ReadItemCommands(const Json* commands, std::string_view source) {
  std::vector<ItemCommand> out;
  if (commands == nullptr) return out;
  if (!commands->is_array()) {
    Log::Error("{}: 'commands' must be an array; no commands played", source);
    return out;
  }
  for (size_t i = 0; i < commands->size(); ++i) {
    ItemCommand cmd;
    engine::JsonError bad;
    if (engine::InterpretJson((*commands)[i], source,
                              [&](const Json& entry, std::string& why) { return ReadCommand(entry, cmd, why); }, bad))
      out.push_back(std::move(cmd));
    else
      Log::Error("{}: command {}: {}; skipped", source, i, bad.what);
  }
  return out;
}

}  // namespace sandbox
