#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/routine/routine.h"
#include "game/play/i_tool.h"

namespace engine {
class Template;
}

namespace game {

class EquipmentPassport;

/// Runs a call when the scope ends, a routine's cancellation included.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { f_(); }

 private:
  F f_;
};

/// Base of the hand-held tools: the weapon's live record and what the ranged tools share (template
/// lookup, aim point, launch speed, the staff and bow shot).
class PlayerAttacks : public ITool {
 public:
  /// The weapon's own live item record, set when an NPC takes it.
  std::shared_ptr<EquipmentPassport> currentEquipment;
  /// Where effects appear (the muzzle of a ranged tool).
  engine::Ref<engine::Transform> spawnPosition;
  /// The last effect or projectile made.
  engine::Ref<engine::GameObject> attackEffect;
  /// The wielder's animation driver (ranged tools).
  PlayerAnimator* playerAnimator = nullptr;

  /// Layers of the aim ray that finds a point on a target without an NPC controller.
  static int FireArmAimMask();
  static int DraggableAimMask();

  /// The first template of the hub's `projectiles` whose object is named exactly `name`; null, logged,
  /// when there is none.
  static std::shared_ptr<engine::Template> FindProjectile(const std::string& name);
  /// Where a shot from `muzzle` towards `target` goes: the origin for no target; `bone` (an intact
  /// body part) for an NPC, else 1.1 x its x scale above it; for anything else that point, or the first
  /// hit not on `wielder` of a 100 m ray towards it on `aimMask`.
  static engine::Vector3 AimPoint(engine::Transform* target, engine::Transform* bone, engine::Vector3 muzzle,
                                  const engine::GameObject* wielder, int aimMask);
  /// A random intact body-part bone of an NPC target, none when no part is left.
  static engine::Transform* RandomIntactBone(engine::GameObject* target);
  /// The record's `itemSpeed` when not 0, else `speed`; the choice is kept in `speed`.
  float LaunchSpeed(float& speed) const;
  /// The record's projectile name, empty without a record.
  std::string EffectName() const;

 protected:
  /// The staff and bow shot: one live projectile, re-aimed and pushed again while it still flies.
  engine::Routine SingleShot(engine::Ref<engine::Transform> target, float* speed);
  /// The wielder's object.
  engine::GameObject* Wielder() const;
};

}  // namespace game
