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
/// an item type or container, "fight" with "on" or "off", "level" with a scene to change to, "adverts"
/// with how the offline advert service behaves from now on ("fill", "noFill", "failShow", "closeEarly") — or a
/// finger on the screen over the newest live item of `type`: "drag" it (by `part`) to a ground point
/// `to` or onto another item `onto`, "tap" it, or "tapButton" the interface object at the path
/// `button` under it (under the root object named `type` when no item is of that type).
struct ItemCommand {
  int frame = 0;
  std::string action;
  std::string type;
  /// A spawn's place; none leaves the item where its template puts it.
  std::optional<SpawnPlace> at;
  /// The named child pressed (a bone of an NPC); empty: the object itself.
  std::string part;
  /// Where a drag ends: a ground point (x, z), or over another item's `ontoPart`.
  std::optional<SpawnPlace> to;
  std::string onto;
  std::string ontoPart;
  /// Path of the interface object a "tapButton" presses.
  std::string button;
  /// Frames a drag's finger is held still before it moves, and the frames it moves.
  int hold = 30;
  int steps = 40;
};

/// Reads a session's "commands" list (null: none). Each bad entry is logged with its index and
/// what is wrong, and skipped; the rest are kept in order.
std::vector<ItemCommand> ReadItemCommands(const engine::Json* commands, std::string_view source);

}  // namespace sandbox
