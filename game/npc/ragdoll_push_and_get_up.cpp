/*
 * Switches a character between following its animation and falling as a physical ragdoll, and
 * stands it up again once it has come to rest. PushRagDoll picks a limb and Push releases the body
 * before applying the force. From then on Update probes the falling body each frame, and after
 * enough rest calls TriggerGetUp, which blends back to animation and plays the get-up clip. Init
 * has to find the ProceduralRagdoll component first, because without it these steps do nothing.
 */
#include "game/npc/ragdoll_push_and_get_up.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_bone.h"
#include "engine/core/random.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"

namespace game {

using engine::GetUpType;
using engine::HumanoidBone;
using engine::ProceduralRagdoll;
using engine::Vector3;

namespace {

// Seconds at rest before a get-up, and what counts as rest.
constexpr float kRestBeforeGetUp = 0.5f;
// Upper limits for the magnitudes of the spine's velocity and angular velocity; both must be below
// their limit at the same time.
constexpr float kRestSpeed = 0.1f;
constexpr float kRestSpin = 1.0f;
constexpr float kCastRadius = 0.2f;

// The bones a push aims at, in the order they are listed.
constexpr HumanoidBone kPushBones[] = {
    HumanoidBone::Head,          HumanoidBone::Chest,         HumanoidBone::RightUpperArm, HumanoidBone::RightLowerArm,
    HumanoidBone::LeftUpperArm,  HumanoidBone::LeftLowerArm,  HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg,
    HumanoidBone::LeftUpperLeg,  HumanoidBone::LeftLowerLeg,
};

}  // namespace

// May be called again: a null passport keeps the earlier one, and the piece list is rebuilt rather
// than extended. Bones the animator lacks are left out, so bodyPieces can be shorter than
// kPushBones, or empty without an animator.
void RagdollPushAndGetUp::Init(std::shared_ptr<EquipmentPassport> _passport, engine::Animator* _animator) {
  if (_passport) passport = std::move(_passport);
  engine::GameObject* go = gameObject();
  npcController = go->GetComponent<NPCController>();
  ragdoll = go->GetComponent<ProceduralRagdoll>();
  _npcRagdollDismember = go->GetComponent<NPCRagdollDismember>();
  bodyPieces.clear();
  if (_animator) {
    for (HumanoidBone b : kPushBones) {
      if (engine::Transform* bone = _animator->GetBoneTransform(b)) bodyPieces.emplace_back(bone->gameObject());
      else engine::Log::Warning("{}: RagdollPushAndGetUp: the animator has no {} bone", go->name(), engine::HumanBoneName(b));
    }
  }
  // A standing dummy follows its animation exactly and costs the simulation little.
  if (ProceduralRagdoll* kit = ragdoll.Get(); kit && !kit->isFreeFall()) kit->SetAllKinematic(true);
  isInit = true;
}

// The controller's record wins over the one given to Init, which serves when there is no
// controller or its record is not set.
std::shared_ptr<EquipmentPassport> RagdollPushAndGetUp::Record() const {
  if (NPCController* c = npcController.Get(); c && c->pass) return c->pass;
  return passport;
}

void RagdollPushAndGetUp::Update() {
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!isInit || !kit || !kit->isReady()) return;
  // Once a get-up has finished, the dummy goes back to following the animation exactly.
  if (!kit->allKinematic() && kit->state() == engine::RagdollState::Animated) kit->SetAllKinematic(true);

  // Dragging, death and a body unfit to rise each end the update here, before the rest timer and
  // the probes, so the stored readings stay as they were.
  NPCController* controller = npcController.Get();
  if (controller && controller->npcStatus == NPCStatus::Dragging) return;
  if (auto record = Record(); record && record->eqSer.isDead) return;
  if (NPCRagdollDismember* body = _npcRagdollDismember.Get(); body && !body->CanGetUp()) return;

  // Judges the readings stored by the previous update, since the probes run further down. Starting
  // from zero with frames of 0.2 s, the timer passes the 0.5 s limit on the third resting frame,
  // at 0.6.
  if (kit->isFreeFall() && CanGetUp != GetUpType::None && LimbsAngularVelocityMagn < kRestSpin &&
      LimbsVelocityMagn < kRestSpeed) {
    toGetUpElapsed += engine::Time::deltaTime();
    if (toGetUpElapsed > kRestBeforeGetUp) {
      toGetUpElapsed = 0;
      TriggerGetUp();
    }
  }

  // Only a body in free fall is ever stood up, so a standing one skips the probes.
  if (!kit->isFreeFall()) return;
  CanGetUp = kit->ProbeGetUp(Vector3::up, false, false, 0.35f, engine::RagdollBodyPlan::Biped);
  LimbsVelocity = kit->SpineVelocity();
  LimbsAngularVelocity = kit->SpineAngularVelocity();
  LimbsVelocityMagn = LimbsVelocity.magnitude();
  LimbsAngularVelocityMagn = LimbsAngularVelocity.magnitude();
}

// The order matters: DisableRagDoll turns the animator back on and leaves free fall, then the root
// is moved to where the body lies, and only then does the clip start from its beginning. Any probe
// result other than Back plays the front clip.
void RagdollPushAndGetUp::TriggerGetUp() {
  if (auto record = Record(); record && record->eqSer.isDead) return;
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!kit) return;
  DisableRagDoll();
  kit->RepositionRootForGetUp(CanGetUp, true, engine::LayerMask::GetMask({"Default"}));
  if (engine::Animator* a = GetComponentInChildren<engine::Animator>(true))
    a->Play(CanGetUp == GetUpType::Back ? "GetUpBack" : "GetUpFront", 0, 0);
}

bool RagdollPushAndGetUp::CastForLimb(Vector3 origin, Vector3 direction, engine::RaycastHit& hit) {
  return engine::Physics::SphereCast(origin, kCastRadius, direction, hit, engine::Physics::kInfinity,
                                     engine::LayerMask::GetMask({"RagdollDummy", "RagdollParts"}));
}

// Prefers a body on the piece itself and otherwise takes the one on the matching bone of the kit's
// dummy; null when neither has one.
engine::Rigidbody* RagdollPushAndGetUp::BodyOf(engine::GameObject* piece) const {
  if (!piece) return nullptr;
  if (engine::Rigidbody* own = piece->GetComponent<engine::Rigidbody>()) return own;
  ProceduralRagdoll* kit = ragdoll.Get();
  engine::Transform* twin = kit ? kit->DummyBoneOf(piece->transform()) : nullptr;
  return twin ? twin->gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
}

// Makes as many random tries as there are pieces. Draws are independent, so a piece can come up
// twice and another not at all. The aimed piece only sets the direction; the limb that the cast
// meets first is the one pushed.
void RagdollPushAndGetUp::PushRagDoll(Vector3 hitPoint) {
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!kit) return;
  const int count = static_cast<int>(bodyPieces.size());
  bool pushed = false;
  for (int attempt = 0; attempt < count && !pushed; ++attempt) {
    engine::GameObject* piece = bodyPieces[static_cast<size_t>(engine::Random::Range(0, count))].Get();
    if (!piece) continue;
    const Vector3 direction = (piece->transform()->position() - hitPoint).normalized();
    engine::RaycastHit hit;
    if (!CastForLimb(hitPoint, direction, hit) || !hit.collider) continue;
    engine::Rigidbody* body = hit.collider->attachedRigidbody();
    // The cast filters by layer only, so it can meet a body that is not a limb of this ragdoll;
    // such a hit uses up the try.
    if (!body || !kit->IsLimb(body)) continue;
    Push(body, direction);
    pushed = true;
  }
  // When no cast found a limb, one more random piece is pushed directly, without testing what lies
  // between it and the hit point.
  if (!pushed && count > 0) {
    engine::GameObject* piece = bodyPieces[static_cast<size_t>(engine::Random::Range(0, count))].Get();
    // A piece without a body to push is skipped rather than thrown limp for nothing.
    if (engine::Rigidbody* body = BodyOf(piece))
      Push(body, (piece->transform()->position() - hitPoint).normalized());
  }
  isInit = true;
}

// The ragdoll is released first because kinematic bodies do not respond to forces. The direction
// is normalized by the caller, so PowerMul alone sets the strength.
void RagdollPushAndGetUp::Push(engine::Rigidbody* limb, Vector3 direction) {
  EnableRagDoll();
  if (ProceduralRagdoll* kit = ragdoll.Get()) kit->AddLimbForce(limb, direction * PowerMul, ImpactDuration);
}

void RagdollPushAndGetUp::EnableRagDoll() {
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!kit) return;
  kit->StopRoutines();
  kit->SetAllKinematic(false);
  kit->EnableFreeFallRagdoll(1, 0.2f);
  kit->SetAnimatorEnabled(false, 0.15f);
  // A FadeMusclesTo of 1 or more skips the fade.
  if (FadeMusclesTo < 1) kit->FadeMuscleWeight(FadeMusclesTo, FadeMusclesDuration);
}

// Undoes EnableRagDoll. Routines are stopped first so that a muscle fade still running from the
// fall does not compete with the fades started here.
void RagdollPushAndGetUp::DisableRagDoll() {
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!kit) return;
  kit->StopRoutines();
  kit->SetAnimatorEnabled(true);
  kit->ForceToAnimatedPose(0.75f, 0.2f);
  kit->SetFreeFall(false);
  kit->FadeMuscleWeight(0.85f, 1, 0.05f);
  kit->FadeRagdollBlend(0, 1.25f);
}

// Uses the same pose and fades as DisableRagDoll, but keeps the body in free fall and does not
// turn the animator on. Update therefore goes on probing it and can stand it up later.
void RagdollPushAndGetUp::DisableRagdollDragging() {
  ProceduralRagdoll* kit = ragdoll.Get();
  if (!kit) return;
  kit->StopRoutines();
  kit->ForceToAnimatedPose(0.75f, 0.2f);
  kit->SetFreeFall(true);
  kit->FadeMuscleWeight(0.85f, 1, 0.05f);
  kit->FadeRagdollBlend(0, 1.25f);
}

// Only the push and muscle-fade settings are listed; probe readings and component references are
// filled in at run time.
void RagdollPushAndGetUp::Reflect(engine::TypeBuilder<RagdollPushAndGetUp>& t) {
  using R = RagdollPushAndGetUp;
  t.Field("PowerMul", &R::PowerMul)
      .Field("ImpactDuration", &R::ImpactDuration)
      .Field("FadeMusclesTo", &R::FadeMusclesTo)
      .Field("FadeMusclesDuration", &R::FadeMusclesDuration);
}

}  // namespace game
