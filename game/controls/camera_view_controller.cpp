/*
 * Each frame turns view input into a camera pose in two passes. Update settles originRotation, the
 * frame the view turns in, then viewAngles within that frame, and publishes the look rotation and
 * look point on the avatar. LateUpdate combines the same two rotations, casts backwards from the
 * pivot for a free distance and places the rig with the published look rotation, so it relies on
 * Update having run first. Ready gates both passes, which is why the helpers behind it use the
 * avatar root and pivot without null tests.
 */
#include "game/controls/camera_view_controller.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/player_camera_controller.h"

namespace game {

using namespace engine;
using UpSource = CameraViewConfiguration::CameraConfiguration::UpAxisSource;
using ForwardSource = CameraViewConfiguration::CameraConfiguration::ForwardAxisSource;
using Follow = CameraViewConfiguration::CameraConfiguration::AutofollowMode;

namespace {

// Every layer but "Ignore Raycast".
constexpr int kCastMask = ~(1 << 2);

}  // namespace

void CameraViewController::UpdateOriginRotation(Quaternion& rotation, Vector3 forward, Vector3 up, float slerp) {
  // A zero up gives no plane to flatten forward onto, so the frame keeps its last rotation.
  if (up == Vector3::zero) return;
  // Forward along the up axis would flatten to a zero vector, so a direction halfway between up
  // and its opposite replaces it.
  if (forward == up || forward == -up) forward = Vector3::Slerp(up, -up, 0.5f);
  rotation = Quaternion::Slerp(rotation, Quaternion::LookRotation(Vector3::ProjectOnPlane(forward, up), up), slerp);
}

void CameraViewController::UpdateViewAngles(Quaternion& viewAngles, Vector2 input, bool isLimited, Vector2 XLimit,
                                            Vector2 YLimit) {
  // A range counts as unlimited only when it covers -180 to 180; -180 to 170 is still clamped.
  const bool yawFree = XLimit.x <= -180 && XLimit.y >= 180;
  const bool pitchFree = YLimit.x <= -180 && YLimit.y >= 180;
  if ((yawFree && pitchFree) || !isLimited) {
    // Multiplying on the right turns about the view's own axes, so roll can build up here, unlike
    // in the limited path below.
    viewAngles = viewAngles * Quaternion::Euler(input.y, input.x, 0);
    return;
  }
  const Vector3 forward = viewAngles * Vector3::forward;
  // The angle from up less 90 gives 0 at the horizon and 90 straight down, the same sign Euler
  // uses for pitch. With YLimit (-80, 80), pitch 70 and input 20 make 90, which clamps to 80.
  const float pitch = Vector3::Angle(forward, Vector3::up) - 90.0f;
  const float yaw = MathF::Atan2(forward.x, forward.z) * MathF::Rad2Deg;
  float newPitch = pitch + input.y;
  newPitch = pitchFree ? std::fmod(newPitch, 360.0f) : MathF::Clamp(newPitch, YLimit.x, YLimit.y);
  float newYaw = yaw + input.x;
  newYaw = yawFree ? std::fmod(newYaw, 360.0f) : MathF::Clamp(newYaw, XLimit.x, XLimit.y);
  // Rebuilding from pitch and yaw alone drops any roll left from turning freely.
  viewAngles = Quaternion::Euler(newPitch, newYaw, 0);
}

float CameraViewController::GetRaycastDistance(Vector3 origin, Vector3 direction, float maxDistance, float radius,
                                               const std::vector<Ref<Collider>>& ignoreColliders) {
  if (maxDistance == 0) return 0;
  // Both come back nearest first.
  const std::vector<RaycastHit> hits =
      radius > 0 ? Physics::SphereCastAll(origin, radius, direction, maxDistance, kCastMask, TriggerPolicy::Ignore)
                 : Physics::RaycastAll(origin, direction, maxDistance, kCastMask, TriggerPolicy::Ignore);
  // Since hits are ordered by distance, the first one not ignored decides the result.
  for (const RaycastHit& hit : hits) {
    bool ignored = false;
    for (const Ref<Collider>& c : ignoreColliders)
      if (c.Get() == hit.collider) {
        ignored = true;
        break;
      }
    // Taking off the radius leaves a margin before the surface: a hit at 2.0 with radius 0.1 gives
    // 1.9, and one at 0.05 gives 0 instead of a point behind the origin.
    if (!ignored) return MathF::Max(0.0f, hit.distance - radius);
  }
  return maxDistance;
}

Vector3 CameraViewController::GetRaycastPoint(Vector3 origin, Vector3 direction, float maxDistance, float radius,
                                              const std::vector<Ref<Collider>>& ignoreColliders) {
  return origin + direction * GetRaycastDistance(origin, direction, maxDistance, radius, ignoreColliders);
}

void CameraViewController::UpdateFOV(const std::vector<Ref<Camera>>& cameras, float fov, float lerp) {
  // Clamping keeps the step from overshooting: from 60 towards 40 with 0.25 gives 55, and any
  // factor above 1 lands on 40.
  const float t = MathF::Clamp01(lerp);
  for (const Ref<Camera>& ref : cameras)
    if (Camera* cam = ref.Get()) cam->SetFieldOfView(cam->fieldOfView() + (fov - cam->fieldOfView()) * t);
}

AvatarOverallInput* CameraViewController::avatar() const {
  PlayerCameraController* pc = playerCamera.Get();
  return pc ? pc->ControllableAvatar.Get() : nullptr;
}

Transform* CameraViewController::avatarRoot() const {
  CameraCollisionController* c = Collision.Get();
  return c ? c->transform() : nullptr;
}

Quaternion CameraViewController::ParentRotation() const {
  Transform* root = avatarRoot();
  Transform* parent = root ? root->parent() : nullptr;
  return parent ? parent->rotation() : Quaternion::identity;
}

// Tells Update whether the view limits apply. Without a force or gravity there is no up to measure
// pitch from, so UpdateViewAngles turns freely while UpdateOriginRotation holds the frame.
bool CameraViewController::HasUpAxis() const {
  switch (Mode.OriginUpSource) {
    case UpSource::NegativeConstantForce: {
      ConstantForce* f = constantForce.Get();
      return f && f->force().normalized() != Vector3::zero;
    }
    case UpSource::NegativePhysicsGravity:
      return Physics::gravity().normalized() != Vector3::zero;
    default:
      return true;
  }
}

Vector3 CameraViewController::FrameUp() const {
  switch (Mode.OriginUpSource) {
    case UpSource::GlobalUp:
      return Vector3::up;
    case UpSource::AvatarUp:
      return avatarRoot()->up();
    case UpSource::OriginUp:
      return Mode.Origin->up();
    case UpSource::NegativeConstantForce: {
      // Ready does not check for the constant force, so its absence is handled here and becomes a
      // zero up.
      ConstantForce* f = constantForce.Get();
      return f ? -f->force().normalized() : Vector3::zero;
    }
    case UpSource::NegativePhysicsGravity:
      return -Physics::gravity().normalized();
  }
  return Vector3::up;
}

Vector3 CameraViewController::FrameForward() const {
  switch (Mode.OriginForwardSource) {
    case ForwardSource::GlobalForward:
      return Vector3::forward;
    case ForwardSource::AvatarForward:
      return avatarRoot()->forward();
    case ForwardSource::AvatarParentForward: {
      Transform* parent = avatarRoot()->parent();
      return parent ? parent->forward() : Vector3::forward;
    }
    case ForwardSource::OriginForward:
      return Mode.Origin->forward();
    case ForwardSource::TrackParentDelta:
      // Applies the parent's turn since the last frame to the view frame: a parent that turned 10
      // degrees about the vertical carries the frame's forward 10 degrees with it.
      return (ParentRotation() * Quaternion::Inverse(oldParentRotation) * originRotation) * Vector3::forward;
  }
  return Vector3::forward;
}

// The tests run in dependency order, since avatar() needs playerCamera. One flag serves all four
// reasons and clears only when everything is present, so an unbroken outage logs once.
bool CameraViewController::Ready() {
  const char* missing = !playerCamera   ? "no PlayerCameraController on the rig"
                        : !avatar()     ? "no avatar to drive"
                        : !Collision    ? "no CameraCollisionController at or above the avatar"
                        : !Mode.Origin  ? "the camera mode has no pivot (Origin)"
                                        : nullptr;
  if (!missing) {
    reportedMissing = false;
    return true;
  }
  if (!reportedMissing) Log::Error("{}: {}; the camera stands still", name(), missing);
  reportedMissing = true;
  return false;
}

void CameraViewController::Start() {
  cameras.clear();
  for (Camera* cam : GetComponentsInChildren<Camera>())
    if (cam->enabled()) cameras.emplace_back(cam);
  playerCamera = GetComponent<PlayerCameraController>();
  // Seeding from the avatar root keeps the first Update from swinging the frame round from
  // identity or reading the parent's whole rotation as one frame's turn.
  if (Transform* root = avatarRoot()) {
    originRotation = root->rotation();
    oldParentRotation = ParentRotation();
    lastAvatarLocalPosition = root->localPosition();
    // Kept in the parent's space like the movement it stands for.
    avatarVelocity = root->localRotation() * Vector3::forward;
    lastParent = root->parent();
  }
}

void CameraViewController::Update() {
  if (!Ready()) return;
  AvatarOverallInput* av = avatar();
  Transform* root = avatarRoot();
  // A child moved in below the root's direct children is seen here too.
  Collision->Refresh();

  // After a change of parent the old rotation belongs to another transform; rebasing makes the
  // delta in FrameForward identity for this frame.
  if (root->parent() != lastParent.Get()) oldParentRotation = ParentRotation();
  const Vector3 up = FrameUp();
  UpdateOriginRotation(originRotation, FrameForward(), up, Mode.OriginSlerp);

  Vector2 viewInput;
  const auto& inputs = av->inputs();
  if (auto it = inputs.find(ViewDeltaDirection); it != inputs.end()) {
    viewInput = it->second->Direction;
    reportedNoInput = false;
  } else if (!reportedNoInput) {
    Log::Error("{}: avatar {} has no input \"{}\"", name(), av->name(), ViewDeltaDirection);
    reportedNoInput = true;
  }

  // While autofollow acts the timer is negative and input is not applied. Input past the deadzone
  // restarts the timer further down, so with a timeout of zero or more manual turning resumes on
  // the next frame.
  if (viewResetTimer >= 0) UpdateViewAngles(viewAngles, viewInput, HasUpAxis(), Mode.XLimit, Mode.YLimit);

  // The deadzone is compared squared: 0.01 means input shorter than 0.1 degrees counts as a pause.
  if (Mode.Autofollow != Follow::None && viewInput.sqrMagnitude() < sqrDeadzone) {
    if (viewResetTimer >= 0) {
      viewResetTimer -= Time::deltaTime();
    } else if (Mode.Autofollow == Follow::ZeroRotation) {
      viewAngles = Quaternion::Slerp(viewAngles, Quaternion::identity, Mode.AutofollowLerp);
    } else {
      const Vector3 moved = root->localPosition() - lastAvatarLocalPosition;
      // Only a step longer than 0.1 units in one frame updates the heading; a step of 0.05 squares
      // to 0.0025 and leaves the last direction in force.
      if (moved.sqrMagnitude() > 0.01f) avatarVelocity = moved;
      const Vector3 worldVelocity = root->parent() ? root->parent()->rotation() * avatarVelocity : avatarVelocity;
      // The inverse of the frame turns the world heading into a frame-relative rotation, which is
      // what viewAngles holds and what the product below expects.
      const Quaternion target = Quaternion::Inverse(originRotation) *
                                Quaternion::LookRotation(Vector3::ProjectOnPlane(worldVelocity, up), up);
      viewAngles = Quaternion::Slerp(viewAngles, target, Mode.AutofollowLerp);
    }
  } else {
    // This also runs each frame when autofollow is off, so switching it on starts with a full
    // timeout.
    viewResetTimer = Mode.AutofollowTimeout;
  }

  const Quaternion look = originRotation * viewAngles;
  const Vector3 direction = look * Vector3::forward;
  const Vector3 pivot = Mode.Origin->position();
  // A plain ray finds the look point; the avatar's own colliders are skipped so that it cannot aim
  // at itself. With nothing in the way the point lies at FocusDistance.
  const float d = GetRaycastDistance(pivot, direction, Mode.FocusDistance, 0, Collision->avatarColliders);
  av->LookPosition = pivot + direction * d;
  av->LookRotation = look;

  // Recorded last, because the parent check, FrameForward and the movement step above all compare
  // against the previous frame's values.
  oldParentRotation = ParentRotation();
  lastAvatarLocalPosition = root->localPosition();
  lastParent = root->parent();
}

void CameraViewController::LateUpdate() {
  if (!Ready()) return;
  AvatarOverallInput* av = avatar();
  const Vector3 back = (originRotation * viewAngles) * Vector3::back;
  const Vector3 pivot = Mode.Origin->position();
  float d = GetRaycastDistance(pivot, back, Mode.Distance, camRadius, Collision->avatarColliders);
  // Only moving outwards is eased. From 2 towards a free 4 with a factor of 0.25 the camera goes
  // to 2.5, but an obstacle at 1 pulls it in at once, so it does not linger behind the obstacle.
  if (d >= camDistance) d = camDistance + (d - camDistance) * MathF::Clamp01(Mode.DistanceLerp);
  camDistance = d;

  // The avatar receives the position without the transient offsets; those shift only the rig's own
  // transform.
  av->CameraPosition = pivot + back * camDistance;
  transform()->SetPositionAndRotation(av->CameraPosition + av->LookRotation * PositionOffset,
                                      av->LookRotation * RotationOffset);
  UpdateFOV(cameras, Mode.FOV + FOVOffset, Mode.FOVLerp);

  // Fading after use shows a newly set offset in full for one frame; an offset of 1 then goes to
  // 0.7 and 0.49.
  PositionOffset = Vector3::Lerp(PositionOffset, Vector3::zero, OffsetLerp);
  RotationOffset = Quaternion::Slerp(RotationOffset, Quaternion::identity, OffsetLerp);
  FOVOffset = MathF::Lerp(FOVOffset, 0.0f, OffsetLerp);
}

void CameraViewController::Reflect(TypeBuilder<CameraViewController>& t) {
  using C = CameraViewController;
  t.Field("ViewDeltaDirection", &C::ViewDeltaDirection)
      .Field("Mode", &C::Mode)
      .Field("PositionOffset", &C::PositionOffset)
      .Field("RotationOffset", &C::RotationOffset)
      .Field("FOVOffset", &C::FOVOffset)
      // Run-time state, readable by name (scripted runs print it), never stored.
      .Field("camDistance", &C::camDistance)
      .Field("viewResetTimer", &C::viewResetTimer)
      .Exclude("camDistance")
      .Exclude("viewResetTimer");
}

}  // namespace game
