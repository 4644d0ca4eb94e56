/*
 * Drives a physics dummy after an animated skeleton and blends the result back onto the visible
 * bones. SetUp pairs dummy bones with animated bones of the same name in one parent-first muscle
 * list, which the other methods index. Each frame Update undoes the last blend, and LateUpdate
 * samples the animated pose before blending again. Each physics step steers the bodies toward that
 * sample with pins and muscles, then adds the queued pushes. Fades change the shared weights over
 * time through coroutines.
 */
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_bone.h"
#include "engine/content/instantiate.h"
#include "engine/kits/procedural_ragdoll/bone_collision_relay.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// A symmetric 3x3 matrix in world axes, enough for inertia about a point.
struct Inertia {
  float m[3][3] = {};

  // Adds an inertia given along a body's own axes, turned into world axes: each axis contributes
  // its moment times the outer product of the axis with itself. With no rotation and moments (1,
  // 2, 3) the result is the diagonal matrix 1, 2, 3.
  void AddRotated(Quaternion q, Vector3 diagonal) {
    const Vector3 axes[3] = {q * Vector3::right, q * Vector3::up, q * Vector3::forward};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] += diagonal[k] * axes[k][i] * axes[k][j];
  }
  Vector3 operator*(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};

// The rotation taking `from` to `to` as a rotation vector (axis times radians), the short way round.
Vector3 RotationError(Quaternion to, Quaternion from) {
  Quaternion q = to * Quaternion::Inverse(from);
  // A quaternion and its negative are the same rotation. A negative w stands for a turn of more
  // than half a circle, so flipping the signs picks the shorter one.
  if (q.w < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
  const Vector3 v(q.x, q.y, q.z);
  const float s = v.magnitude();
  // For a tiny angle the vector part is about half the rotation vector, so doubling it is accurate
  // and avoids dividing by almost zero.
  if (s < 1e-6f) return v * 2.0f;
  // The vector part has length sin(angle / 2) and w is its cosine. For a quarter turn atan2 gives
  // pi/4, and doubling it gives the full pi/2 along the unit axis.
  return v * (2.0f * std::atan2(s, q.w) / s);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Whether a bone already stands at a pose: within a hundredth of a millimetre and about a milliradian,
// which is as close as float rotations compare.
bool AtPose(const Transform* t, const Vector3& p, const Quaternion& q) {
  // The absolute value treats a quaternion and its negative as the same rotation.
  return (t->position() - p).sqrMagnitude() < 1e-10f && std::abs(Quaternion::Dot(t->rotation(), q)) > 1.0f - 2e-7f;
}

}  // namespace

// Set-up ---------------------------------------------------------------------------------------

void ProceduralRagdoll::Awake() { SetUp(); }

// Builds everything anew, so it can be called again. Every early return leaves the muscle list
// empty.
void ProceduralRagdoll::SetUp() {
  muscles_.clear();
  spine_.clear();
  head_ = -1;
  // A puppet without any set-up is a plain free-fall flag; nothing to report.
  if (!animatedRoot && !dummyRoot && dummyTemplate.path().empty()) return;
  if (!animatedRoot) {
    Log::Error("{}: ragdoll set-up failed: no animated root bone", name());
    return;
  }
  if (!dummyRoot) {
    std::shared_ptr<Template> tmpl = dummyTemplate.Get();
    if (!tmpl) {
      Log::Error("{}: ragdoll set-up failed: no dummy template \"{}\"", name(), dummyTemplate.path());
      return;
    }
    // The instance is remembered in dummyRoot, so a later set-up uses it again instead of making
    // another dummy.
    if (GameObject* instance = Instantiate(*tmpl, transform())) dummyRoot = instance->transform();
  }
  Transform* root = dummyRoot.Get();
  Transform* rootBone = nullptr;
  if (root && !dummyRootBonePath.empty()) {
    rootBone = root->Find(dummyRootBonePath);
  } else if (root) {
    root->VisitDepthFirst([&](Transform* t) {
      // The visit runs on after a match, so the test on rootBone keeps the first bone of that
      // name.
      if (!rootBone && t->name() == animatedRoot->name()) rootBone = t;
    });
  }
  if (!rootBone) {
    Log::Error("{}: ragdoll set-up failed: the dummy has no root bone \"{}\"", name(),
               dummyRootBonePath.empty() ? animatedRoot->name() : dummyRootBonePath);
    return;
  }

  // First animated bone of each name, depth first.
  std::unordered_map<std::string, Transform*> animated;
  animatedRoot->VisitDepthFirst([&](Transform* t) { animated.emplace(t->name(), t); });
  std::unordered_map<const Transform*, int> indexOf;
  // A dummy bone without an animated twin gets no muscle. Depth-first order puts parents before
  // their children in the list, which blending and kinematic posing rely on.
  rootBone->VisitDepthFirst([&](Transform* t) {
    auto a = animated.find(t->name());
    if (a == animated.end()) return;
    RagdollMuscle m;
    m.target = a->second;
    m.bone = t;
    m.body = t->gameObject()->GetComponent<Rigidbody>();
    // Walks up to the nearest listed ancestor that has a body, going no higher than the root bone.
    // A forearm under a bodiless twist bone is thus tied to the upper arm above it. The parent's
    // index is always lower than the limb's own.
    for (Transform* p = t->parent(); p && m.parent < 0; p = p == rootBone ? nullptr : p->parent()) {
      auto found = indexOf.find(p);
      if (found != indexOf.end() && muscles_[static_cast<size_t>(found->second)].body) m.parent = found->second;
    }
    indexOf[t] = static_cast<int>(muscles_.size());
    muscles_.push_back(m);
  });
  // The first muscle needs a body because it serves as the root limb and as the fallback for the
  // spine.
  if (muscles_.empty() || !muscles_.front().body) {
    Log::Error("{}: ragdoll set-up failed: the dummy's root bone \"{}\" has no body or no animated twin", name(),
               rootBone->name());
    muscles_.clear();
    return;
  }

  // Spine and head, by the names given or the humanoid ones.
  std::vector<std::string> spineNames = spineBones;
  if (spineNames.empty())
    for (HumanoidBone b : {HumanoidBone::Hips, HumanoidBone::Spine, HumanoidBone::Chest})
      spineNames.emplace_back(HumanBoneName(b));
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (muscles_[i].body && std::find(spineNames.begin(), spineNames.end(), muscles_[i].bone->name()) != spineNames.end())
      spine_.push_back(static_cast<int>(i));
  // With these fallbacks a finished set-up always has at least one spine limb and a valid head
  // index: the root stands in for the spine, and the last spine limb for the head.
  if (spine_.empty()) spine_.push_back(0);
  const std::string headName = headBone.empty() ? std::string(HumanBoneName(HumanoidBone::Head)) : headBone;
  for (size_t i = 0; i < muscles_.size() && head_ < 0; ++i)
    if (muscles_[i].bone->name() == headName) head_ = static_cast<int>(i);
  if (head_ < 0) head_ = spine_.back();

  // The character's axes as the root bone carries them.
  const Quaternion toHips = Quaternion::Inverse(animatedRoot->rotation());
  forwardInHips_ = toHips * transform()->forward();
  upInHips_ = toHips * transform()->up();
  rightInHips_ = toHips * transform()->right();

  // An existing marker or relay is used again, so repeating the set-up does not stack up
  // components.
  DummyRootMarker* marker = root->gameObject()->GetComponent<DummyRootMarker>();
  if (!marker) marker = root->gameObject()->AddComponent<DummyRootMarker>();
  marker->ragdoll = this;
  for (size_t i = 0; i < muscles_.size(); ++i) {
    Rigidbody* body = muscles_[i].body.Get();
    if (!body) continue;
    BoneCollisionRelay* relay = body->GetComponent<BoneCollisionRelay>();
    if (!relay) relay = body->gameObject()->AddComponent<BoneCollisionRelay>();
    relay->ragdoll = this;
    relay->muscleIndex = static_cast<int>(i);
    // Applies a kinematic setting made before set-up, when there were no muscles for
    // SetAllKinematic to reach.
    body->SetIsKinematic(allKinematic_);
  }
  // There is no earlier sample to compare with, so this one stores zero velocities.
  SampleTargets(true);
}

// The frame ------------------------------------------------------------------------------------

void ProceduralRagdoll::Update() { RestoreAnimatedPose(); }

// Sampling must come before blending, since blending overwrites the same animated bones. Sampling
// afterwards would feed the dummy's pose back in as its own target.
void ProceduralRagdoll::LateUpdate() {
  if (!isReady()) return;
  SampleTargets(false);
  // A kinematic dummy is posed once a frame, right after the pose it follows is known; the physics
  // step and the queries see it from then on.
  if (allKinematic_) FollowKinematic();
  if (freeFall_ && repose == RagdollRepose::Hips) ReposeRoot();
  BlendVisiblePose();
}

void ProceduralRagdoll::FixedUpdate() {
  if (!isReady()) return;
  const float dt = Time::fixedDeltaTime();
  // While the dummy is kinematic, queued pushes do not count down and the forced-pose time stands
  // still.
  if (allKinematic_) return;
  if (isForcingToAnimatedPose()) {
    // Forcing writes poses and velocities directly, so it comes first; the pins, muscles and
    // pushes then work from the corrected state.
    ApplyForcedPose(dt);
    forceTime_ += dt;
  }
  ApplyPinsAndMuscles(dt);
  ApplyPushes(dt);
}

Vector3 ProceduralRagdoll::TargetPosition(const RagdollMuscle& m) const { return transform()->TransformPoint(m.targetPosition); }

Quaternion ProceduralRagdoll::TargetRotation(const RagdollMuscle& m) const { return transform()->rotation() * m.targetRotation; }

// Positions and rotations are stored relative to this transform, so the targets move along when
// the character moves between a frame and a physics step. The velocity comes from the change in
// that relative position: 0.02 m in 0.02 s gives 1 m/s, and movement of the character's root adds
// nothing to it.
void ProceduralRagdoll::SampleTargets(bool first) {
  const Transform* self = transform();
  const Quaternion toRoot = Quaternion::Inverse(self->rotation());
  const float dt = Time::deltaTime();
  for (RagdollMuscle& m : muscles_) {
    Transform* t = m.target.Get();
    if (!t) continue;
    const Vector3 p = self->InverseTransformPoint(t->position());
    m.targetVelocity = !first && sampled_ && dt > 0 ? self->TransformVector((p - m.targetPosition) / dt) : Vector3::zero;
    m.targetPosition = p;
    m.targetRotation = toRoot * t->rotation();
    // The untouched local pose is kept for RestoreAnimatedPose to put back after blending.
    m.animatedLocalPosition = t->localPosition();
    m.animatedLocalRotation = t->localRotation();
  }
  sampled_ = true;
}

void ProceduralRagdoll::BlendVisiblePose() {
  const float blend = Clamp01(ragdollBlend_);
  // Records that the animated bones are about to be overwritten, so the next Update knows it has
  // something to restore.
  mapped_ = blend > 0;
  if (!mapped_) return;
  // Parents come first in the list, so each bone blends from its parent's blended pose.
  for (size_t i = 0; i < muscles_.size(); ++i) {
    Transform* t = muscles_[i].target.Get();
    Transform* d = muscles_[i].bone.Get();
    if (!t || !d) continue;
    const Quaternion r = Quaternion::Slerp(t->rotation(), d->rotation(), blend);
    // Only the first bone takes a blended position. The others just turn, so they keep the
    // animated skeleton's bone lengths even where the dummy's joints have stretched.
    if (i == 0) t->SetPositionAndRotation(Vector3::Lerp(t->position(), d->position(), blend), r);
    else t->SetRotation(r);
  }
}

// Without this, a bone the animation does not write each frame would keep its blended pose, be
// sampled as animated, and drift toward the dummy.
void ProceduralRagdoll::RestoreAnimatedPose() {
  if (!mapped_) return;
  mapped_ = false;
  for (RagdollMuscle& m : muscles_)
    if (Transform* t = m.target.Get()) t->SetLocalPositionAndRotation(m.animatedLocalPosition, m.animatedLocalRotation);
}

void ProceduralRagdoll::FollowKinematic() {
  // Parents come first, so each bone is placed under its parent's final pose. A kinematic body
  // follows its transform; a bone already in place is left alone, so its body can fall asleep.
  for (RagdollMuscle& m : muscles_) {
    if (!m.body) continue;
    Transform* bone = m.bone.Get();
    if (!bone) continue;
    const Vector3 p = TargetPosition(m);
    const Quaternion q = TargetRotation(m);
    if (!AtPose(bone, p, q)) bone->SetPositionAndRotation(p, q);
  }
}

void ProceduralRagdoll::ApplyForcedPose(float dt) {
  // Counting the current step makes the first one already pull: with forceFullAfter_ 0.5 and a
  // step of 0.02, k starts at 0.04 and reaches 1 after 0.5 s. Each step blends from where the body
  // is now, so the gap closes faster than k alone suggests.
  const float k = forceFullAfter_ > 0 ? Clamp01((forceTime_ + dt) / forceFullAfter_) : 1.0f;
  for (RagdollMuscle& m : muscles_) {
    Rigidbody* body = m.body.Get();
    if (!body || body->isKinematic()) continue;
    body->SetPosition(Vector3::Lerp(body->position(), TargetPosition(m), k));
    body->SetRotation(Quaternion::Slerp(body->rotation(), TargetRotation(m), k));
    body->SetVelocity(Vector3::Lerp(body->velocity(), m.targetVelocity, k));
    body->SetAngularVelocity(Vector3::Lerp(body->angularVelocity(), Vector3::zero, k));
  }
}

void ProceduralRagdoll::ApplyPinsAndMuscles(float dt) {
  (void)dt;
  const float power = Clamp01(muscleWeight_);
  if (power <= 0) return;
  // The factors multiply, so any of them at zero releases the pins: full power with a pin weight
  // of 0.5 and a pin blend of 0.5 gives 0.25. Muscle weight scales the pins too, which is why zero
  // power returns above.
  const float pin = power * Clamp01(pinWeight) * Clamp01(pinBlend_);
  const size_t n = muscles_.size();
  for (size_t i = 0; i < n; ++i) {
    RagdollMuscle& m = muscles_[i];
    Rigidbody* body = m.body.Get();
    if (!body || body->isKinematic()) continue;
    const Quaternion rotation = body->rotation();
    const Vector3 omega = body->angularVelocity();

    // Pin: the limb's velocity is steered toward the animated bone's plus one that closes the gap
    // at `pinSpring` per metre. Working on velocities before the solver runs keeps it stable.
    const float pinOfLimb = pin * Clamp01(m.pinWeight);
    if (pinOfLimb > 0) {
      // With pinSpring 10, a limb 0.1 m away is asked for 1 m/s on top of the animated velocity.
      // VelocityChange ignores mass, so heavy and light limbs are corrected alike.
      const Vector3 wanted = m.targetVelocity + (TargetPosition(m) - body->position()) * pinSpring;
      body->AddForce((wanted - body->velocity()) * (Clamp01(pinDamper) * pinOfLimb), ForceMode::VelocityChange);
    }

    const float w = power * Clamp01(m.weight);
    Rigidbody* parent = m.parent >= 0 ? muscles_[static_cast<size_t>(m.parent)].body.Get() : nullptr;
    if (!parent) {
      // The root limb has no parent to turn against: its rotation is pinned instead.
      if (pinOfLimb <= 0) continue;
      const Vector3 wanted = RotationError(TargetRotation(m), rotation) * muscleSpring;
      body->AddTorque((wanted - omega) * (Clamp01(muscleDamper) * pinOfLimb), ForceMode::VelocityChange);
      continue;
    }
    if (w <= 0) continue;
    // Muscle: the limb's spin relative to its parent is steered toward one that turns it onto the
    // animated rotation (relative to the parent limb) at `muscleSpring` per radian. The parent takes
    // the matching impulse in reverse, so the body cannot spin itself around.
    const RagdollMuscle& pm = muscles_[static_cast<size_t>(m.parent)];
    // Both target rotations are relative to the character, so its own rotation cancels out. The
    // goal is built on the parent body's real rotation, so the muscles hold the animated shape
    // even when the whole body has tipped over.
    const Quaternion relative = Quaternion::Inverse(pm.targetRotation) * m.targetRotation;
    const Quaternion goal = parent->rotation() * relative;
    const Vector3 wanted = parent->angularVelocity() + RotationError(goal, rotation) * muscleSpring;
    // Only a share of the difference is corrected per step: a damper of 0.5 and a weight of 0.5
    // remove a quarter of it.
    const Vector3 change = (wanted - omega) * (Clamp01(muscleDamper) * w);
    Inertia inertia;
    // The reverse impulse needs the limb's inertia in world axes, because inertia times the change
    // in spin is the angular impulse the limb receives.
    inertia.AddRotated(rotation, body->inertiaTensor());
    body->AddTorque(change, ForceMode::VelocityChange);
    parent->AddTorque(-(inertia * change), ForceMode::Impulse);
  }
}

void ProceduralRagdoll::ApplyPushes(float dt) {
  for (Push& p : pushes_) {
    // A scaled push is spread over time: a value of 100 with a step of 0.02 adds 2 per step. An
    // unscaled one applies its full value at every step.
    const Vector3 value = p.scaleByDelta ? p.value * dt : p.value;
    for (size_t i = 0; i < muscles_.size(); ++i) {
      // A negative muscle index means the push goes to every limb.
      if (p.muscle >= 0 && static_cast<size_t>(p.muscle) != i) continue;
      Rigidbody* body = muscles_[i].body.Get();
      if (!body) continue;
      if (!p.torque) body->AddForce(value, p.mode);
      else if (p.localSpace) body->AddRelativeTorque(value, p.mode);
      else body->AddTorque(value, p.mode);
    }
    --p.steps;
  }
  // Finished pushes are removed after the loop, so a push with one step left has still been
  // applied.
  std::erase_if(pushes_, [](const Push& p) { return p.steps <= 0; });
}

// State and fades ------------------------------------------------------------------------------

RagdollState ProceduralRagdoll::state() const {
  // Free fall wins over the rest. Otherwise the puppet counts as getting up until the pins are
  // fully back and no pose is being forced.
  if (freeFall_) return RagdollState::FreeFall;
  if (pinBlend_ < 1 || isForcingToAnimatedPose()) return RagdollState::GettingUp;
  return RagdollState::Animated;
}

void ProceduralRagdoll::SetFreeFall(bool value) {
  freeFall_ = value;
  // Falling fades out the pins but leaves the muscle weight alone, so the limbs can still hold
  // their shape on the way down.
  StartPinFade(value ? 0.0f : 1.0f, value ? freeFallTransition_ : pinRestoreTime);
}

void ProceduralRagdoll::SetFreeFall(bool value, float delay) {
  if (delay <= 0) return SetFreeFall(value);
  StartCoroutine(After(delay, [this, value] { SetFreeFall(value); }));
}

void ProceduralRagdoll::EnableFreeFallRagdoll(float blend, float transition) {
  // Stored first because SetFreeFall reads it for the pin fade. The value stays in use for later
  // falls.
  freeFallTransition_ = std::max(0.0f, transition);
  SetFreeFall(true);
  FadeRagdollBlend(blend, transition);
}

void ProceduralRagdoll::SetMuscleWeight(float value) {
  // A fade still running would overwrite the new value on its next frame.
  StopCoroutine(muscleFade_);
  muscleWeight_ = Clamp01(value);
}

void ProceduralRagdoll::SetRagdollBlend(float value) {
  StopCoroutine(blendFade_);
  ragdollBlend_ = Clamp01(value);
}

// Each faded value has its own slot, so a new fade replaces the old one instead of both writing to
// the same value.
void ProceduralRagdoll::StartFade(Coroutine& slot, float* value, float target, float duration, float delay) {
  StopCoroutine(slot);
  slot = {};
  // An immediate change needs no routine (and works on an inactive object).
  if (duration <= 0 && delay <= 0) *value = target;
  else slot = StartCoroutine(Fade(value, target, duration, delay));
}

void ProceduralRagdoll::FadeMuscleWeight(float target, float duration, float delay) {
  StartFade(muscleFade_, &muscleWeight_, Clamp01(target), duration, delay);
}

void ProceduralRagdoll::FadeRagdollBlend(float target, float duration, float delay) {
  StartFade(blendFade_, &ragdollBlend_, Clamp01(target), duration, delay);
}

void ProceduralRagdoll::StartPinFade(float target, float duration) { StartFade(pinFade_, &pinBlend_, target, duration, 0); }

Routine ProceduralRagdoll::Fade(float* value, float target, float duration, float delay) {
  if (delay > 0) co_await WaitForSeconds(delay);
  // Read after the delay, so the fade starts from whatever the value is by then. Going from 1 to 0
  // over 0.5 s, it stands at 0.8 after 0.1 s. The final assignment lands exactly on the target,
  // and a zero duration goes straight there.
  const float from = *value;
  const float start = Time::time();
  while (duration > 0 && Time::time() - start < duration) {
    *value = from + (target - from) * ((Time::time() - start) / duration);
    co_await NextFrame();
  }
  *value = target;
}

// The action is taken by value, so the coroutine keeps its own copy alive while it waits.
Routine ProceduralRagdoll::After(float delay, std::function<void()> act) {
  co_await WaitForSeconds(delay);
  act();
}

void ProceduralRagdoll::SetAllKinematic(bool kinematic) {
  allKinematic_ = kinematic;
  for (RagdollMuscle& m : muscles_)
    if (Rigidbody* body = m.body.Get()) body->SetIsKinematic(kinematic);
  // The pose last sampled, at once: a step or query before the next frame's posing sees it too.
  if (kinematic && sampled_) FollowKinematic();
}

Animator* ProceduralRagdoll::BodyAnimator() const {
  if (Animator* a = animator.Get()) return a;
  return GetComponentInChildren<Animator>(true);
}

void ProceduralRagdoll::SetAnimatorEnabled(bool enabled, float delay) {
  auto act = [this, enabled] {
    // The animator is looked up when the action runs, so a delayed call uses the one present at
    // that time.
    if (Animator* a = BodyAnimator()) a->SetEnabled(enabled);
  };
  if (delay <= 0) act();
  else StartCoroutine(After(delay, act));
}

void ProceduralRagdoll::ForceToAnimatedPose(float duration, float fullAfter) {
  forceDuration_ = std::max(0.0f, duration);
  forceFullAfter_ = std::max(0.0f, fullAfter);
  // A new call restarts the ramp, even while an earlier one is running.
  forceTime_ = 0;
}

void ProceduralRagdoll::SetRepose(RagdollRepose mode, float restoreAfter) {
  const RagdollRepose old = repose;
  repose = mode;
  if (restoreAfter > 0) StartCoroutine(After(restoreAfter, [this, old] { repose = old; }));
}

void ProceduralRagdoll::SetBlendOnCollision(float value, float restoreAfter) {
  const float old = blendOnCollision;
  blendOnCollision = Clamp01(value);
  if (restoreAfter > 0) StartCoroutine(After(restoreAfter, [this, old] { blendOnCollision = old; }));
}

void ProceduralRagdoll::StopRoutines() {
  // This also drops delayed actions, such as a pending restore of the repose mode or the collision
  // blend. Weights in the middle of a fade stay at the value they had reached.
  StopAllCoroutines();
  forceDuration_ = forceTime_ = 0;
  pushes_.clear();
}

void ProceduralRagdoll::OnBoneCollision(BoneCollisionRelay* relay, const Collision& collision) {
  // A collision can raise the blend but not lower it, and raising it stops a running blend fade.
  // Listeners are called afterwards and see the new blend.
  if (blendOnCollision > ragdollBlend_) SetRagdollBlend(blendOnCollision);
  boneCollision.Invoke(relay, collision);
}

// Pushes ---------------------------------------------------------------------------------------

int ProceduralRagdoll::MuscleOf(const Rigidbody* body) const {
  // Without this check a null body would match the first muscle that has no body.
  if (!body) return -1;
  for (size_t i = 0; i < muscles_.size(); ++i)
    if (muscles_[i].body.Get() == body) return static_cast<int>(i);
  return -1;
}

namespace {
int StepsFor(float duration) {
  const float step = Time::fixedDeltaTime();
  // Rounding keeps float error from losing a step: 0.5 s at a step of 0.02 gives 25. A duration of
  // zero still gives one step, so an instant push is applied once.
  return std::max(1, static_cast<int>(std::lround(duration / step)));
}
}  // namespace

void ProceduralRagdoll::AddLimbForce(Rigidbody* limb, Vector3 value, float duration, ForceMode mode, bool scaleByDelta) {
  const int i = MuscleOf(limb);
  // A body that is not one of this puppet's limbs is ignored without a message.
  if (i < 0) return;
  pushes_.push_back({i, value, StepsFor(duration), mode, false, false, scaleByDelta});
}

void ProceduralRagdoll::AddAllLimbsForce(Vector3 value, float duration, ForceMode mode, bool scaleByDelta) {
  pushes_.push_back({-1, value, StepsFor(duration), mode, false, false, scaleByDelta});
}

void ProceduralRagdoll::AddLimbTorque(Rigidbody* limb, Vector3 value, float duration, bool localSpace, ForceMode mode,
                                      bool scaleByDelta) {
  const int i = MuscleOf(limb);
  if (i < 0) return;
  pushes_.push_back({i, value, StepsFor(duration), mode, true, localSpace, scaleByDelta});
}

void ProceduralRagdoll::AddAllLimbsTorque(Vector3 value, float duration, bool localSpace, ForceMode mode, bool scaleByDelta) {
  pushes_.push_back({-1, value, StepsFor(duration), mode, true, localSpace, scaleByDelta});
}

void ProceduralRagdoll::SetAllLimbsVelocity(Vector3 velocity) {
  for (RagdollMuscle& m : muscles_)
    if (Rigidbody* body = m.body.Get()) body->SetVelocity(velocity);
}

// Bones ----------------------------------------------------------------------------------------

void ProceduralRagdoll::SetMuscleLimbWeight(int index, float weight, float pinWeightOfLimb) {
  // An index outside the list is ignored, so a caller may pass a relay's unset -1.
  if (index < 0 || static_cast<size_t>(index) >= muscles_.size()) return;
  muscles_[static_cast<size_t>(index)].weight = Clamp01(weight);
  muscles_[static_cast<size_t>(index)].pinWeight = Clamp01(pinWeightOfLimb);
}

std::vector<Rigidbody*> ProceduralRagdoll::LimbBodies() const {
  std::vector<Rigidbody*> out;
  // Muscles without a body are skipped, so positions in the result need not match muscle indices.
  for (const RagdollMuscle& m : muscles_)
    if (Rigidbody* body = m.body.Get()) out.push_back(body);
  return out;
}

bool ProceduralRagdoll::IsLimb(const Rigidbody* body) const { return MuscleOf(body) >= 0; }

Rigidbody* ProceduralRagdoll::rootLimb() const { return muscles_.empty() ? nullptr : muscles_.front().body.Get(); }

std::vector<Rigidbody*> ProceduralRagdoll::SpineLimbs() const {
  std::vector<Rigidbody*> out;
  // These indices stay valid because SetUp clears and rebuilds the spine together with the muscle
  // list.
  for (int i : spine_)
    if (Rigidbody* body = muscles_[static_cast<size_t>(i)].body.Get()) out.push_back(body);
  return out;
}

Transform* ProceduralRagdoll::DummyBoneOf(const Transform* animatedBone) const {
  if (!animatedBone) return nullptr;
  // Matches the exact animated transform, so a bone that was given no muscle returns null.
  for (const RagdollMuscle& m : muscles_)
    if (m.target.Get() == animatedBone) return m.bone.Get();
  return nullptr;
}

std::vector<BoneCollisionRelay*> ProceduralRagdoll::relays() const {
  std::vector<BoneCollisionRelay*> out;
  for (const RagdollMuscle& m : muscles_)
    if (Rigidbody* body = m.body.Get())
      if (BoneCollisionRelay* r = body->GetComponent<BoneCollisionRelay>()) out.push_back(r);
  return out;
}

}  // namespace engine
