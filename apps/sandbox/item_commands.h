#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"

namespace sandbox {

/// One scripted item command of a session: at `frame`, `action` ("spawn", "toPocket" or "show") on `type`.
struct ItemCommand {
  int frame = 0;
  std::string action;
  std::string type;
};

/// Reads a session's "commands" list (null: none). Each bad entry is logged with its index and
/// what is wrong, and skipped; the rest are kept in order.
std::vector<ItemCommand> ReadItemCommands(const engine::Json* commands, std::string_view source);

}  // namespace sandbox
