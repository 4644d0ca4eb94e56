#pragma once

#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/kits/procedural_ragdoll/ragdoll_muscle.h"
#include "engine/kits/procedural_ragdoll/ragdoll_types.h"
#include "engine/physics/physics_types.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"

namespace engine {

template <class T>
class TypeBuilder;
class Animator;
class BoneCollisionRelay;

/// A dummy ragdoll of a character whose muscles pull each limb toward the animated pose: PD torques
/// toward the animated bone's rotation relative to the parent limb and pins toward the animated
/// position. It can go limp (free fall), be pushed, be probed for how it lies, and get up again.
///
/// Set-up (at creation): the animated skeleton under `animatedRoot`; the dummy under `dummyRoot`, or
/// an instance of `dummyTemplate` made under this object. Dummy bones pair with animated bones by
/// name. The visible skeleton is the animated one: after animation it is blended toward the dummy's
/// pose by the ragdolled blend, and put back before the next animation step.
class ProceduralRagdoll : public Behaviour {
 public:
  // Set-up ----------------------------------------------------------------
  /// Root bone of the animated skeleton.
  Ref<Transform> animatedRoot;
  /// Root object of the dummy; filled with the instance when `dummyTemplate` is used.
  Ref<Transform> dummyRoot;
  /// Template of the dummy, made under this object when `dummyRoot` is not given.
  AssetRef<Template> dummyTemplate;
  /// Path of the dummy's root bone below `dummyRoot`; empty: the bone named like `animatedRoot`.
  std::string dummyRootBonePath;
  /// The body's animator (switched on and off); none: the first one on this object or below.
  Ref<Animator> animator;
  /// Names of the spine limbs (their velocities are read as one); empty: the humanoid hips, spine
  /// and chest when they are limbs, else the root limb.
  std::vector<std::string> spineBones;
  /// Name of the head bone; empty: the humanoid head, else the last spine limb.
  std::string headBone;
  /// Biped or four-legged, for the probes' defaults and the hips-to-head rotation.
  RagdollBodyPlan bodyPlan = RagdollBodyPlan::Biped;

  // Tuning ----------------------------------------------------------------
  /// How fast a muscle turns its limb toward the animated rotation: angular speed per radian of
  /// error (1/s).
  float muscleSpring = 15;
  /// Share of a limb's spin error a muscle takes away at each fixed step, 0..1.
  float muscleDamper = 0.6f;
  /// How fast a pin pulls its limb toward the animated position: speed per metre of gap (1/s).
  float pinSpring = 10;
  /// Share of a limb's velocity error a pin takes away at each fixed step, 0..1.
  float pinDamper = 0.6f;
  /// Overall pin strength, 0..1.
  float pinWeight = 1;
  /// Seconds the pins take to come back when free fall ends.
  float pinRestoreTime = 0.5f;
  /// Ragdolled blend a limb's collision raises the visible pose to, 0..1 (0: none).
  float blendOnCollision = 0;
  /// Whether the root follows the lying body in free fall.
  RagdollRepose repose = RagdollRepose::None;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // State -----------------------------------------------------------------
  /// Whether the dummy was found and paired.
  bool isReady() const { return !muscles_.empty(); }
  RagdollState state() const;
  /// The body is falling under physics rather than following its animation (pins let go).
  bool isFreeFall() const { return freeFall_; }
  /// Sets the free-fall flag; the pins fade out (over `freeFallTransition`) or back in (over
  /// `pinRestoreTime`).
  void SetFreeFall(bool value);
  /// The same after `delay` seconds (a timed routine).
  void SetFreeFall(bool value, float delay);
  /// Free fall with the visible pose blended toward the dummy's by `blend`, both over `transition` s.
  void EnableFreeFallRagdoll(float blend, float transition);

  /// Muscle power, 0..1 (scales muscles and pins).
  float muscleWeight() const { return muscleWeight_; }
  void SetMuscleWeight(float value);
  /// How far the visible skeleton shows the dummy's pose, 0..1.
  float ragdollBlend() const { return ragdollBlend_; }
  void SetRagdollBlend(float value);
  /// How far the pins act, 0..1: 1 while animated, 0 in free fall.
  float pinBlend() const { return pinBlend_; }

  /// Fades to `target` over `duration` seconds after `delay` (timed routines; a new fade of the same
  /// weight replaces the running one).
  void FadeMuscleWeight(float target, float duration, float delay = 0);
  void FadeRagdollBlend(float target, float duration, float delay = 0);

  /// Every limb kinematic (following the animated pose exactly, no simulation) or simulated. Kinematic
  /// limbs are placed through their transforms at once and then once a frame, after the animation has
  /// been sampled (late update), so the next physics step and every query after it see the pose.
  void SetAllKinematic(bool kinematic);
  bool allKinematic() const { return allKinematic_; }

  /// Switches the body's animator after `delay` seconds (at once for 0).
  void SetAnimatorEnabled(bool enabled, float delay = 0);

  /// Pulls every limb onto the animated pose for `duration` seconds, the pull growing from none to
  /// full over `fullAfter` seconds.
  void ForceToAnimatedPose(float duration, float fullAfter);
  bool isForcingToAnimatedPose() const { return forceTime_ < forceDuration_; }

  /// Changes the repose mode or the collision blend, and puts the old value back after `restoreAfter` s.
  void SetRepose(RagdollRepose mode, float restoreAfter);
  void SetBlendOnCollision(float value, float restoreAfter);

  /// Stops the kit's timed routines (fades, delayed switches, the forced pose, pushes); every weight
  /// stays where it is.
  void StopRoutines();

  // Pushes ----------------------------------------------------------------
  /// Pushes `limb` with `value` at every fixed step for `duration` seconds (one step for 0), times
  /// the step length when `scaleByDelta`. A body that is no limb of this dummy is ignored.
  void AddLimbForce(Rigidbody* limb, Vector3 value, float duration, ForceMode mode = ForceMode::Impulse,
                    bool scaleByDelta = false);
  void AddAllLimbsForce(Vector3 value, float duration, ForceMode mode = ForceMode::Impulse, bool scaleByDelta = false);
  /// The same with a torque, in world axes or the limb's own (`localSpace`).
  void AddLimbTorque(Rigidbody* limb, Vector3 value, float duration, bool localSpace, ForceMode mode = ForceMode::Impulse,
                     bool scaleByDelta = false);
  void AddAllLimbsTorque(Vector3 value, float duration, bool localSpace, ForceMode mode = ForceMode::Impulse,
                         bool scaleByDelta = false);
  /// Sets every limb's velocity.
  void SetAllLimbsVelocity(Vector3 velocity);

  // Probes ----------------------------------------------------------------
  /// How the body lies and so how it can get up. An answer counts when its axis points along `up`
  /// with a cosine above 1 - `tolerance`: the front (biped) or back (four-legged) for back and face,
  /// the right side for the sides. With `allowNone` false the best fitting answer is given instead
  /// of none. The answer is also kept as `lastGetUp`.
  GetUpType ProbeGetUp(Vector3 up, bool allowNone, bool includeSides, float tolerance, RagdollBodyPlan plan);
  /// Which side the body lies on: LeftSide, RightSide, or (allowNone false) the nearer of the two.
  GetUpType ProbeLyingSide(Vector3 up, bool allowNone, float tolerance) const;
  /// The last answer of ProbeGetUp; None after ResetGetUpProbe.
  GetUpType lastGetUp() const { return lastGetUp_; }
  void ResetGetUpProbe() { lastGetUp_ = GetUpType::None; }
  /// A ray from the root limb straight down along `layerMask` within `distance`.
  bool ProbeGround(int layerMask, float distance, RaycastHit* hit = nullptr) const;
  /// Upright rotation facing from the hips toward the head; with `checkBack` and the body on its
  /// back, facing the other way (a body getting up from its back ends up facing its feet).
  Quaternion HipsToHeadRotation(Vector3 up, bool checkBack) const;
  /// Moves this object (the character root) under the lying body for a get-up of `type`: to the
  /// hips horizontally, turned as HipsToHeadRotation says, and with `snapToGround` onto the ground
  /// found below along `layerMask`. The dummy stays where it lies.
  void RepositionRootForGetUp(GetUpType type, bool snapToGround, int layerMask);
  /// Mean velocity and angular velocity of the spine limbs.
  Vector3 SpineVelocity() const;
  Vector3 SpineAngularVelocity() const;
  /// Distance of two points on the ground plane (y ignored).
  static float HorizontalDistance(Vector3 a, Vector3 b);

  // Bones -----------------------------------------------------------------
  /// Every paired bone, parents before children.
  const std::vector<RagdollMuscle>& muscles() const { return muscles_; }
  /// Per-limb weights, by muscle index (out of range: ignored).
  void SetMuscleLimbWeight(int index, float weight, float pinWeightOfLimb);
  /// The bodies of the limbs, parents before children.
  std::vector<Rigidbody*> LimbBodies() const;
  bool IsLimb(const Rigidbody* body) const;
  /// The root limb (the hips) and the spine limbs.
  Rigidbody* rootLimb() const;
  std::vector<Rigidbody*> SpineLimbs() const;
  /// The dummy bone paired with an animated bone; null for none (and for a dummy bone).
  Transform* DummyBoneOf(const Transform* animatedBone) const;
  /// Relays of the limbs, by muscle order.
  std::vector<BoneCollisionRelay*> relays() const;

  /// Code listeners of every limb's collisions.
  Event<BoneCollisionRelay*, const Collision&> boneCollision;

  static void Reflect(TypeBuilder<ProceduralRagdoll>& t);

 private:
  friend class BoneCollisionRelay;
  struct Push {
    int muscle = -1;  // -1: every limb
    Vector3 value;
    int steps = 1;
    ForceMode mode = ForceMode::Impulse;
    bool torque = false, localSpace = false, scaleByDelta = false;
  };

  void SetUp();
  void SampleTargets(bool first);
  void BlendVisiblePose();
  void RestoreAnimatedPose();
  void ApplyForcedPose(float dt);
  void ApplyPinsAndMuscles(float dt);
  void ApplyPushes(float dt);
  void FollowKinematic();
  void ReposeRoot();
  void MoveRootKeepingDummy(Vector3 position, Quaternion rotation);
  void OnBoneCollision(BoneCollisionRelay* relay, const Collision& collision);
  void StartPinFade(float target, float duration);
  void StartFade(Coroutine& slot, float* value, float target, float duration, float delay);
  Routine Fade(float* value, float target, float duration, float delay);
  Routine After(float delay, std::function<void()> act);
  Animator* BodyAnimator() const;
  int MuscleOf(const Rigidbody* body) const;
  Vector3 TargetPosition(const RagdollMuscle& m) const;
  Quaternion TargetRotation(const RagdollMuscle& m) const;
  // Axes of the character (forward, up, right) in the root limb's space.
  Vector3 BodyAxis(Vector3 localAxis) const;

  std::vector<RagdollMuscle> muscles_;
  std::vector<int> spine_;
  int head_ = -1;
  Vector3 forwardInHips_ = Vector3::forward, upInHips_ = Vector3::up, rightInHips_ = Vector3::right;
  bool freeFall_ = false;
  bool allKinematic_ = false;
  bool mapped_ = false;
  bool sampled_ = false;
  float muscleWeight_ = 1, ragdollBlend_ = 0, pinBlend_ = 1;
  float forceDuration_ = 0, forceTime_ = 0, forceFullAfter_ = 0;
  float freeFallTransition_ = 0.2f;
  GetUpType lastGetUp_ = GetUpType::None;
  std::vector<Push> pushes_;
  Coroutine muscleFade_, blendFade_, pinFade_;
};

/// Registers the kit's components and enums for content.
void RegisterProceduralRagdollTypes();

}  // namespace engine
