// How the puppet lies: the get-up and side probes, the ground below it, and moving the character's
// root under the lying body for a get-up.
#include <algorithm>
#include <cmath>

#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/physics.h"

namespace engine {

Vector3 ProceduralRagdoll::BodyAxis(Vector3 localAxis) const {
  // The axis is held in the root limb's space, so turning it by the body's current rotation gives
  // its world direction as the body lies now.
  Rigidbody* hips = rootLimb();
  return hips ? hips->rotation() * localAxis : transform()->rotation() * Vector3::forward;
}

// Compares the body's axes with `up` and takes the best match. Every path, the early return
// included, stores its answer in `lastGetUp_`, so a failed probe overwrites an earlier result with
// None.
GetUpType ProceduralRagdoll::ProbeGetUp(Vector3 up, bool allowNone, bool includeSides, float tolerance, RagdollBodyPlan plan) {
  if (!isReady()) return lastGetUp_ = GetUpType::None;
  up = up.sqrMagnitude() > 0 ? up.normalized() : Vector3::up;
  // The biped's front or the four-legged body's back: pointing up means lying on the back for a
  // biped, standing on its feet (face down) for a four-legged one.
  const float front = Vector3::Dot(BodyAxis(plan == RagdollBodyPlan::Biped ? forwardInHips_ : upInHips_), up);
  // With a four-legged body standing upright, its back points up: `front` is 1, `back` is -1, and
  // Face wins with a cosine of 1.
  const float back = plan == RagdollBodyPlan::Biped ? front : -front;
  const float side = Vector3::Dot(BodyAxis(rightInHips_), up);
  struct Candidate {
    GetUpType type;
    float cosine;
  };
  // The right side pointing up means the body lies on its left, hence LeftSide takes `side`
  // unnegated. On equal cosines `max_element` keeps the earlier entry, so this order also breaks
  // ties. The sides come last so that a count of 2 leaves them out.
  Candidate candidates[4] = {{GetUpType::Back, back}, {GetUpType::Face, -back}, {GetUpType::LeftSide, side},
                             {GetUpType::RightSide, -side}};
  const int count = includeSides ? 4 : 2;
  const Candidate* best = std::max_element(candidates, candidates + count,
                                           [](const Candidate& a, const Candidate& b) { return a.cosine < b.cosine; });
  // A tolerance of 0.3 asks for a cosine above 0.7, an angle of up to about 45 degrees. A best
  // cosine of 0.6 then gives None, or the best type anyway when `allowNone` is false.
  const bool fits = best->cosine > 1 - tolerance;
  return lastGetUp_ = fits || !allowNone ? best->type : GetUpType::None;
}

GetUpType ProceduralRagdoll::ProbeLyingSide(Vector3 up, bool allowNone, float tolerance) const {
  if (!isReady()) return GetUpType::None;
  up = up.sqrMagnitude() > 0 ? up.normalized() : Vector3::up;
  const float side = Vector3::Dot(BodyAxis(rightInHips_), up);
  // With a tolerance of 0.2, a `side` of -0.9 passes the 0.8 limit and gives RightSide. Unlike
  // ProbeGetUp, this leaves `lastGetUp_` alone.
  if (std::abs(side) > 1 - tolerance || !allowNone) return side >= 0 ? GetUpType::LeftSide : GetUpType::RightSide;
  return GetUpType::None;
}

bool ProceduralRagdoll::ProbeGround(int layerMask, float distance, RaycastHit* hit) const {
  Rigidbody* hips = rootLimb();
  if (!hips) return false;
  RaycastHit found;
  const bool any = Physics::Raycast(hips->worldCenterOfMass(), Vector3::down, found, distance, layerMask, TriggerPolicy::Ignore);
  // The caller's `hit` is written only when something was found; after a miss it keeps its old
  // content.
  if (any && hit) *hit = found;
  return any;
}

Quaternion ProceduralRagdoll::HipsToHeadRotation(Vector3 up, bool checkBack) const {
  up = up.sqrMagnitude() > 0 ? up.normalized() : Vector3::up;
  Rigidbody* hips = rootLimb();
  if (!hips) return transform()->rotation();
  const Transform* head = muscles_[static_cast<size_t>(head_)].bone.Get();
  // When the head bone is the root limb itself the difference would be zero, so a body axis stands
  // in for it: up for a biped, forward for a four-legged body.
  Vector3 along = head && head != hips->transform() ? head->position() - hips->position() : BodyAxis(upInHips_);
  if (bodyPlan == RagdollBodyPlan::FourLegged && head == hips->transform()) along = BodyAxis(forwardInHips_);
  // A biped's front pointing up means it lies on its back, so the direction is turned from the
  // head to the feet.
  if (checkBack && bodyPlan == RagdollBodyPlan::Biped && Vector3::Dot(BodyAxis(forwardInHips_), up) > 0) along = -along;
  Vector3 flat = Vector3::ProjectOnPlane(along, up);
  // A nearly upright body leaves almost nothing on the ground plane, and LookRotation needs a real
  // direction. The object's own forward is tried next, then its rotation is kept as it is.
  if (flat.sqrMagnitude() < 1e-8f) flat = Vector3::ProjectOnPlane(transform()->forward(), up);
  if (flat.sqrMagnitude() < 1e-8f) return transform()->rotation();
  return Quaternion::LookRotation(flat.normalized(), up);
}

void ProceduralRagdoll::RepositionRootForGetUp(GetUpType type, bool snapToGround, int layerMask) {
  Rigidbody* hips = rootLimb();
  if (!hips) return;
  const Vector3 up = Vector3::up;
  // The rotation is worked out from the lying body before anything moves. Only Back asks for the
  // check that can reverse the facing.
  const Quaternion rotation = HipsToHeadRotation(up, type == GetUpType::Back);
  Vector3 position = hips->position();
  // The object's own height stays unless the ray below hits ground.
  position.y = transform()->position().y;
  if (snapToGround) {
    RaycastHit hit;
    // From a little above the hips, so a hips body resting on the ground still finds it.
    if (Physics::Raycast(hips->position() + up * 0.5f, Vector3::down, hit, 50.0f, layerMask, TriggerPolicy::Ignore))
      position.y = hit.point.y;
  }
  MoveRootKeepingDummy(position, rotation);
}

void ProceduralRagdoll::ReposeRoot() {
  Rigidbody* hips = rootLimb();
  if (!hips) return;
  Vector3 position = hips->position();
  position.y = transform()->position().y;
  MoveRootKeepingDummy(position, transform()->rotation());
}

void ProceduralRagdoll::MoveRootKeepingDummy(Vector3 position, Quaternion rotation) {
  // The dummy may hang under this object; it must not move with it.
  struct Pose {
    Transform* t;
    Vector3 p;
    Quaternion r;
  };
  // World poses are noted before the root moves and written back afterwards. `muscles_` lists
  // parents before children, so a bone's restored pose is not disturbed by a later write to its
  // parent.
  std::vector<Pose> poses;
  for (const RagdollMuscle& m : muscles_)
    if (Transform* t = m.bone.Get()) poses.push_back({t, t->position(), t->rotation()});
  transform()->SetPositionAndRotation(position, rotation);
  for (const Pose& p : poses) p.t->SetPositionAndRotation(p.p, p.r);
}

Vector3 ProceduralRagdoll::SpineVelocity() const {
  Vector3 sum;
  const std::vector<Rigidbody*> spine = SpineLimbs();
  for (Rigidbody* b : spine) sum += b->velocity();
  // Each spine limb counts equally whatever its mass; no limbs gives zero instead of a division by
  // zero.
  return spine.empty() ? Vector3::zero : sum / static_cast<float>(spine.size());
}

Vector3 ProceduralRagdoll::SpineAngularVelocity() const {
  Vector3 sum;
  const std::vector<Rigidbody*> spine = SpineLimbs();
  for (Rigidbody* b : spine) sum += b->angularVelocity();
  return spine.empty() ? Vector3::zero : sum / static_cast<float>(spine.size());
}

float ProceduralRagdoll::HorizontalDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace engine
