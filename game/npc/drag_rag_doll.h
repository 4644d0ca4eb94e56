#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// Dragging by touch. Not built yet.
class DragRagDoll : public engine::Behaviour {
 public:
  void Init() { NotBuilt("DragRagDoll::Init"); }
  /// Lets go of whatever is being dragged.
  void StopDragging() { NotBuilt("DragRagDoll::StopDragging"); }
};

}  // namespace game
