#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"

namespace game {

class EquipmentPassport;
class PlayerAnimator;

/// A hand-held tool: bound to the wielder's animation driver, it shows the attack's effects, sounds and
/// projectiles. Damage comes from the NPC's own strike or from a projectile's hit, never from here.
class ITool : public engine::Behaviour {
 public:
  /// Binds the tool to the driver of the character holding it and to that character's record.
  virtual void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) = 0;
  /// Nothing calls it; no tool acts here.
  virtual void StartInterract(PlayerAnimator* playerAnimator) { (void)playerAnimator; }
  /// One attack towards `target` (may be null).
  virtual void VisualEffect(engine::Transform* target) = 0;
  /// Nothing calls it; no tool acts here.
  virtual void StopInterract() {}
  /// Stops every timed routine of the tool; what is already spawned stays.
  virtual void StopCoroutine() { StopAllCoroutines(); }
  using engine::Behaviour::StopCoroutine;
  /// Effect objects shown with the free item; the holder destroys them when it takes the tool.
  virtual std::vector<engine::Ref<engine::GameObject>>& GetSpawnEffects() { return spawnEffects; }

  /// Editor list of effect objects shown with the free item.
  std::vector<engine::Ref<engine::GameObject>> spawnEffects;
};

}  // namespace game
