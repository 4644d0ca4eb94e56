#pragma once

#include <memory>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class EquipmentPassport;

/// Dragging by touch. Not built yet.
class DragRagDoll : public engine::Behaviour {
 public:
  /// The record of the body or item being dragged, none when nothing is.
  std::shared_ptr<EquipmentPassport> grabbedPassport;
  void Init() { NotBuilt("DragRagDoll::Init"); }
  /// Lets go of whatever is being dragged.
  void StopDragging() { NotBuilt("DragRagDoll::StopDragging"); }
};

}  // namespace game
