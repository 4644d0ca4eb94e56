#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {
class EquipmentPassport;
class NPCController;
}  // namespace game

namespace sandbox {

/// Tells what the player's finger does with the level, one line per change: what it carries or drags
/// (an NPC by which bone), where it lets go or whom it arms, and which NPC the player steers, from where
/// to where.
class HandWatch {
 public:
  /// Looks at the drag controller and the player's control once; the runner calls it after each frame.
  void Look();

 private:
  /// What the finger held when last looked at.
  std::shared_ptr<game::EquipmentPassport> held_;
  engine::Ref<engine::Transform> heldBody_;
  /// The NPC under the player's control, and where it was taken.
  engine::Ref<game::NPCController> steered_;
  std::string steeredName_;
  engine::Vector3 takenAt_;
};

}  // namespace sandbox
