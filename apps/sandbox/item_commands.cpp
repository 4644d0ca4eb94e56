/*
 * Turns the "commands" array of a session into checked ItemCommand values. ReadItemCommands walks
 * the array and passes each entry to ReadCommand, which first reads the fields one by one and then
 * checks that they fit together; ReadPlace serves the two fields that hold a place. A failed check
 * gives a reason in `why` and costs only that entry, so the rest of the session still plays.
 */
#include "apps/sandbox/item_commands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"

namespace sandbox {

using engine::Json;
using engine::Log;

namespace {

// The keys that name an action; their value becomes the command's type. The message for an entry
// without an action spells out the same ten, so a new one belongs in both places.
constexpr std::array<const char*, 10> kActions = {"spawn", "toPocket",  "show",  "fight",   "drag",
                                                  "tap",   "tapButton", "level", "adverts", "scene"};
// ReadCommand picks the member for these with a chain of comparisons that ends in `button`, so a
// name added here needs its own step there.
constexpr std::array<const char*, 4> kPointerNames = {"part", "onto", "ontoPart", "button"};
constexpr long long kMaxPointerFrames = 3600;
// Below the largest 32-bit int, 2,147,483,647, so the later cast to int keeps the value.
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

// Reads a spawn's "at": [x, z] or [x, z, yawDegrees] (or a drag's "to").
bool ReadPlace(const Json& value, SpawnPlace& at, std::string& why, const char* key = "at") {
  // Fills `at` only after the numbers have passed, so a bad place leaves it as it was. [3, -2]
  // gives x 3, z -2 and yaw 0; a third number sets the yaw.
  if (!value.is_array() || value.size() < 2 || value.size() > 3) {
    why = fmt::format("'{}' must be [x, z] or [x, z, yawDegrees]", key);
    return false;
  }
  double v[3] = {0, 0, 0};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) {
      why = fmt::format("'{}' must be [x, z] or [x, z, yawDegrees]", key);
      return false;
    }
    v[i] = value[i].get<double>();
    // The first two numbers are coordinates, the third the yaw; the limits themselves are allowed.
    const double limit = i < 2 ? kMaxCoordinate : kMaxYaw;
    if (!std::isfinite(v[i]) || std::abs(v[i]) > limit) {
      why = fmt::format("'{}' is out of range: {}", key, value[i].dump());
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
  // A key is handled by the first branch that knows it and then left with `continue`, so what
  // reaches the end of the loop must be an action. Keys may come in different orders, which is why
  // rules between fields wait until after the loop.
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
    if (key == "at" || key == "to") {
      SpawnPlace at;
      if (!ReadPlace(value, at, why, key == "at" ? "at" : "to")) return false;
      (key == "at" ? cmd.at : cmd.to) = at;
      continue;
    }
    if (key == "hold" || key == "steps") {
      // A drag may start moving at once, with a hold of 0, but needs at least one frame to move
      // in.
      const long long low = key == "hold" ? 0 : 1;
      if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > kMaxPointerFrames) {
        why = fmt::format("'{}' must be a whole number from {} to {}", key, low, kMaxPointerFrames);
        return false;
      }
      (key == "hold" ? cmd.hold : cmd.steps) = static_cast<int>(value.get<long long>());
      continue;
    }
    if (std::find(kPointerNames.begin(), kPointerNames.end(), key) != kPointerNames.end()) {
      // Refusing empty names lets the checks after the loop read an empty member as "not given".
      if (!value.is_string() || value.get<std::string>().empty()) {
        why = fmt::format("'{}' must be a name", key);
        return false;
      }
      std::string& field = key == "part" ? cmd.part : key == "onto" ? cmd.onto : key == "ontoPart" ? cmd.ontoPart : cmd.button;
      field = value.get<std::string>();
      continue;
    }
    bool isAction = false;
    for (const char* action : kActions) isAction = isAction || key == action;
    if (!isAction) {
      why = fmt::format("unknown field {}", Quoted(key));
      return false;
    }
    // An entry carries one action; a filled action means another action key came before this one.
    if (!cmd.action.empty()) {
      why = fmt::format("has both '{}' and '{}'", cmd.action, key);
      return false;
    }
    if (!value.is_string()) {
      why = fmt::format("'{}' must be a string", key);
      return false;
    }
    cmd.action = key;
    // Any string is taken here; the values are checked further down for 'fight' and 'adverts'
    // only.
    cmd.type = value.get<std::string>();
  }
  if (!hasFrame) {
    why = "missing 'frame'";
    return false;
  }
  if (cmd.action.empty()) {
    why = "needs one of 'spawn', 'toPocket', 'show', 'fight', 'drag', 'tap', 'tapButton', 'level', 'adverts' or 'scene'";
    return false;
  }
  const bool pointer = cmd.action == "drag" || cmd.action == "tap" || cmd.action == "tapButton";
  // hold and steps start at 30 and 40 in the command, so their members cannot show whether they
  // were given; the entry itself is asked instead.
  if (!pointer && (!cmd.part.empty() || cmd.to || !cmd.onto.empty() || !cmd.ontoPart.empty() || !cmd.button.empty() ||
                   entry.contains("hold") || entry.contains("steps"))) {
    why = fmt::format("'{}' takes no pointer fields", cmd.action);
    return false;
  }
  // Equal sides mean both or neither were given. With only `to` it is true against false and
  // passes; with both it is true against true and fails.
  if (cmd.action == "drag" && (cmd.to.has_value() == !cmd.onto.empty())) {
    why = "'drag' needs one of 'to' or 'onto'";
    return false;
  }
  // Actions without a pointer were refused above if they had these fields, so this catches 'tap'
  // and 'tapButton'. Both may still name a `part`.
  if (cmd.action != "drag" && (cmd.to || !cmd.onto.empty() || !cmd.ontoPart.empty() || entry.contains("steps") ||
                               entry.contains("hold"))) {
    why = fmt::format("'{}' does not drag", cmd.action);
    return false;
  }
  // Catches two mistakes in one test: 'tapButton' without a button (both sides true) and a button
  // with another action (both false).
  if ((cmd.action == "tapButton") == cmd.button.empty()) {
    why = cmd.button.empty() ? "'tapButton' needs 'button'" : "'button' goes with 'tapButton'";
    return false;
  }
  if (cmd.action == "fight" && cmd.type != "on" && cmd.type != "off") {
    why = "'fight' must be 'on' or 'off'";
    return false;
  }
  if (cmd.action == "adverts" && cmd.type != "fill" && cmd.type != "noFill" && cmd.type != "failShow" &&
      cmd.type != "closeEarly") {
    why = "'adverts' must be 'fill', 'noFill', 'failShow' or 'closeEarly'";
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
  // A session without commands is normal and gives an empty list without a line, while a value of
  // the wrong kind is logged.
  if (commands == nullptr) return out;
  if (!commands->is_array()) {
    Log::Error("{}: 'commands' must be an array; no commands played", source);
    return out;
  }
  for (size_t i = 0; i < commands->size(); ++i) {
    // Made anew for each entry, so fields read before an entry failed cannot leak into the next.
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
