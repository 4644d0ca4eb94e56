#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/kits/procedural_ragdoll/ragdoll_types.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Animator;
class ProceduralRagdoll;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class NPCController;
class NPCRagdollDismember;

/// Drives the NPC's procedural ragdoll: throws the body limp when pushed, watches it while it lies, and
/// stands it up once it has rested long enough, when it is alive and whole enough to stand.
class RagdollPushAndGetUp : public engine::Behaviour {
 public:
  /// The NPC's procedural ragdoll, taken at Init.
  engine::Ref<engine::ProceduralRagdoll> ragdoll;
  /// Strength of a push.
  float PowerMul = 5;
  /// Seconds a push acts.
  float ImpactDuration = 0.4f;
  /// Muscle power when going limp (only applied below 1).
  float FadeMusclesTo = 0.01f;
  /// Seconds of that fade.
  float FadeMusclesDuration = 0.75f;
  /// How the body could get up, as the last probe said.
  engine::GetUpType CanGetUp = engine::GetUpType::None;
  engine::Ref<NPCRagdollDismember> _npcRagdollDismember;
  /// Velocity and spin of the spine limbs, last frame.
  engine::Vector3 LimbsVelocity, LimbsAngularVelocity;
  float LimbsVelocityMagn = 0, LimbsAngularVelocityMagn = 0;
  /// Time at rest since the last get-up, summed over every rest frame.
  float toGetUpElapsed = 0;
  /// The NPC's record; none when only a drag has set the component up.
  std::shared_ptr<EquipmentPassport> passport;
  /// The animated bones a push may aim at.
  std::vector<engine::Ref<engine::GameObject>> bodyPieces;
  engine::Ref<NPCController> npcController;
  bool isInit = false;

  void Update() override;

  /// Takes the NPC's parts and the ten bones of `animator` a push aims at. A call without a record
  /// (a drag's) keeps the record already known.
  void Init(std::shared_ptr<EquipmentPassport> _passport, engine::Animator* _animator);
  /// Throws the body into its ragdoll, knocking the limb nearest the line from `hitPoint` away from it.
  void PushRagDoll(engine::Vector3 hitPoint);
  /// Limp free fall: limbs simulated, the animator off, the muscles faded.
  void EnableRagDoll();
  /// Back to the animation: the animator on, the dummy pulled onto the animated pose, the muscles back.
  void DisableRagDoll();
  /// As DisableRagDoll, but the animator is left alone and the body stays in free fall.
  void DisableRagdollDragging();
  /// Stands the lying body up: back to the animation, the root moved under the body, the get-up played.
  void TriggerGetUp();

  static void Reflect(engine::TypeBuilder<RagdollPushAndGetUp>& t);

 protected:
  /// The sphere cast a push aims with; tests script it.
  virtual bool CastForLimb(engine::Vector3 origin, engine::Vector3 direction, engine::RaycastHit& hit);

 private:
  /// The record the dead guards read: the controller's, else the one given at Init.
  std::shared_ptr<EquipmentPassport> Record() const;
  /// The body a push on `piece` moves: its own, else its dummy twin's; null for none.
  engine::Rigidbody* BodyOf(engine::GameObject* piece) const;
  void Push(engine::Rigidbody* limb, engine::Vector3 direction);
};

}  // namespace game
