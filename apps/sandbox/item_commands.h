#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"

namespace sandbox {

/// Where a spawn puts its item: on the ground at (x, z), turned `yaw` degrees about the vertical.
struct SpawnPlace {
  float x = 0;
  float z = 0;
  float yaw = 0;
};

/// One scripted command of a session: at `frame`, `action` on `type` — "spawn", "toPocket" or "show"
/// an item type or container, or "fight" with "on" or "off".
struct ItemCommand {
  int frame = 0;
  std::string action;
  std::string type;
  /// A spawn's place; none leaves the item where its template puts it.
  std::optional<SpawnPlace> at;
};

/// Reads a session's "commands" list (null: none). Each bad entry is logged with its index and
/// what is wrong, and skipped; the rest are kept in order.
std::vector<ItemCommand> ReadItemCommands(const engine::Json* commands, std::string_view source);

}  // namespace sandbox
