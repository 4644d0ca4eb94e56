#pragma once

namespace game {

/// The game configuration asset. Not built yet.
class GameConfig {};

}  // namespace game
