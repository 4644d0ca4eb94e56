#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// Swipe and pinch camera input. Not built yet.
class SwipeInput : public engine::Behaviour {
 public:
  void OnStart() { NotBuilt("SwipeInput::OnStart"); }
  /// Eases the camera to a height over some seconds.
  void ChangeHeight(float height, float seconds) { NotBuilt(fmt::format("SwipeInput::ChangeHeight({}, {})", height, seconds)); }
};

}  // namespace game
