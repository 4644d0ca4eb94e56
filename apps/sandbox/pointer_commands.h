#pragma once

#include "apps/sandbox/item_commands.h"

namespace engine {
class ScriptedInput;
}

namespace sandbox {

/// Turns a "drag", "tap" or "tapButton" command into a finger on the screen: the points are where the
/// camera sees the item now, and the finger is scheduled on the session from `frame` on, so it reaches
/// the game through the input layer as a player's would. Says what it does, or why it cannot.
void RunPointerCommand(const ItemCommand& cmd, engine::ScriptedInput& session, int frame);

}  // namespace sandbox
