#pragma once

namespace game {

/// Registers every type the game's content names (components, records, enums); safe to repeat.
void RegisterGameTypes();

}  // namespace game
