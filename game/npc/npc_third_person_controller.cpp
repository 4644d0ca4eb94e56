/*
 * Moves a body by the player's input and turns a camera target by the look input. OnStart must run
 * first: it gathers the components and sets isInit, without which Update and LateUpdate do
 * nothing. While the player steers, Update probes the ground, lets JumpAndGravity work out a
 * vertical speed where jumping is allowed, and hands the input to MoveClient, which applies the
 * step. Grounded, _verticalVelocity and ownsVertical_ carry results from one of these steps to the
 * next.
 */
#include "game/npc/npc_third_person_controller.h"

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller.h"

namespace game {

using engine::MathF;
using engine::Quaternion;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

void NPCThirdPersonController::Awake() {
  if (!_mainCamera) _mainCamera = engine::GameObject::FindWithTag("MainCamera");
}

void NPCThirdPersonController::OnStart(IEqInit* _eqInit) {
  eqInit = _eqInit;
  engine::GameObject* go = gameObject();
  NPCController* npc = go->GetComponent<NPCController>();
  _hasAnimator = npc != nullptr;
  // The NPC's own animator reference wins; the component on this object is the fallback. Without
  // an NPC _hasAnimator stays false, so even an animator found here is not driven.
  _animator = npc && npc->animator ? npc->animator.Get() : go->GetComponent<engine::Animator>();
  _controller = go->GetComponent<engine::Rigidbody>();
  _input = go->GetComponent<NPCBrevantInputs>();
  if (!_mainCamera) _mainCamera = engine::GameObject::FindWithTag("MainCamera");
  AssignAnimationIDs();
  _jumpTimeoutDelta = JumpTimeout;
  _fallTimeoutDelta = FallTimeout;
  isInit = true;
}

void NPCThirdPersonController::AssignAnimationIDs() {
  using engine::Animator;
  _animIDSpeed = Animator::StringToHash("Speed");
  _animIDGrounded = Animator::StringToHash("Grounded");
  _animIDJump = Animator::StringToHash("Jump");
  _animIDFreeFall = Animator::StringToHash("FreeFall");
  _animIDMotionSpeed = Animator::StringToHash("MotionSpeed");
  _animIDCrouch = Animator::StringToHash("Crouch");
}

void NPCThirdPersonController::Update() {
  if (!isInit) return;
  IEqInit* owner = eqInit.Get();
  // The ground matters only to a body the player steers; a hundred NPCs probing every frame cost more
  // than the rest of their update together.
  if (owner && owner->GetIsControlled()) GroundedCheck();
  const NPCStatus status = owner ? owner->GetNPCStatus() : NPCStatus::Idle;
  if (!owner || !owner->GetIsControlled() || isClimbing || status == NPCStatus::GotoTarget ||
      status == NPCStatus::FreeWalk) {
    // Zeroed so that a fall speed built up earlier does not carry over when steering resumes.
    _verticalVelocity = 0;
    ownsVertical_ = false;
    return;
  }
  // Jumping belongs to the open sandbox only.
  SceneLoader* loader = SceneLoader::Instance.Get();
  ownsVertical_ = loader && loader->currScene == SceneNames::Level1;
  if (ownsVertical_) JumpAndGravity();
  NPCBrevantInputs* in = _input.Get();
  engine::GameObject* cam = _mainCamera.Get();
  // Without an input component the move is zero, and without a camera the heading is 0, so the
  // stick then works along the world axes.
  MoveClient(in ? in->move : Vector2(), cam ? cam->transform()->eulerAngles().y : 0.0f, in && in->crouch);
}

void NPCThirdPersonController::LateUpdate() {
  if (isInit && !isFishing) CameraRotation();
}

engine::Animator* NPCThirdPersonController::NpcAnimator(int id) const {
  engine::Animator* a = _hasAnimator ? _animator.Get() : nullptr;
  const auto& controller = a ? a->runtimeAnimatorController() : nullptr;
  if (!controller) return nullptr;
  // Controllers without the motor's parameters (the humanoid's has none of them) are left alone.
  for (const auto& p : controller->parameters)
    if (p.nameHash == id) return a;
  return nullptr;
}

void NPCThirdPersonController::GroundedCheck() {
  const Vector3 p = transform()->position();
  // The offset is subtracted, so the default -0.14 puts the centre 0.14 above the position; with a
  // radius of 0.28 the sphere reaches 0.14 below it.
  const Vector3 centre(p.x, p.y - GroundedOffset, p.z);
  Grounded = engine::Physics::CheckSphere(centre, GroundedRadius, GroundLayers, engine::TriggerPolicy::Ignore);
  if (engine::Animator* a = NpcAnimator(_animIDGrounded)) a->SetBool(_animIDGrounded, Grounded);
}

void NPCThirdPersonController::JumpAndGravity() {
  engine::Animator* freeFall = NpcAnimator(_animIDFreeFall);
  NPCBrevantInputs* in = _input.Get();
  const float dt = Time::deltaTime();
  if (Grounded) {
    _fallTimeoutDelta = FallTimeout;
    if (freeFall) freeFall->SetBool(_animIDFreeFall, false);
    // Holds a standing body to a small downward speed instead of letting gravity add up frame
    // after frame. The upward speed of a jump is positive and passes untouched.
    if (_verticalVelocity < 0) _verticalVelocity = -2;
    if (in && in->jump && _jumpTimeoutDelta <= 0) {
      // The launch speed that just reaches JumpHeight, from v² = 2gh: sqrt(1.2 * -2 * -15) =
      // sqrt(36) = 6 units per second. Gravity must be negative, or the root has no real value.
      _verticalVelocity = std::sqrt(JumpHeight * -2 * Gravity);
      if (engine::Animator* a = NpcAnimator(_animIDJump)) a->SetTrigger(_animIDJump);
    }
    if (_jumpTimeoutDelta >= 0) _jumpTimeoutDelta -= dt;
  } else {
    // Refilled throughout the time in the air, so the countdown to the next jump starts at the
    // landing and not at the take-off.
    _jumpTimeoutDelta = JumpTimeout;
    if (_fallTimeoutDelta >= 0)
      _fallTimeoutDelta -= dt;
    else if (freeFall)
      freeFall->SetBool(_animIDFreeFall, true);
    // A jump pressed in the air is discarded; otherwise it would wait for the landing and fire by
    // itself.
    if (in) in->jump = false;
  }
  if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void NPCThirdPersonController::MoveClient(Vector2 move, float mainCameraY, bool crouch) {
  (void)crouch;
  const float dt = Time::deltaTime();
  float targetSpeed = _crouching ? CrouchSpeed : MoveSpeed;
  // The squared length is compared, so 1e-10 stands for a length of 1e-5, the same limit as in the
  // direction test below.
  const bool still = (move - Vector2()).sqrMagnitude() < 1e-10f;
  if (still) {
    targetSpeed = 0;
    stop.Invoke();
  } else {
    walk.Invoke();
  }
  _speed = targetSpeed;
  _animationBlend = MathF::Lerp(_animationBlend, targetSpeed, dt * SpeedChangeRate);

  Vector3 direction(move.x, 0, move.y);
  // Normalizing keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). The speed
  // does not depend on how far the stick is pushed.
  direction = direction.magnitude() > 1e-5f ? direction.normalized() : Vector3::zero;
  // In the air the stick only turns the body to the camera's heading.
  if (!Grounded) direction = Vector3::zero;

  engine::Transform* t = transform();
  if (!still) {
    // atan2 takes x first, so the angle is measured from forward towards the right: a stick at (1,
    // 0) gives 90, and with the camera at 30 the target yaw is 120.
    const float heading = direction == Vector3::zero ? 0.0f : std::atan2(direction.x, direction.z) * MathF::Rad2Deg;
    _targetRotation = heading + (isGoing ? 0.0f : mainCameraY);
    // _rotationVelocity is the smoothing's own state and has to survive from frame to frame;
    // resetting it would make the turn jerk.
    const float yaw = MathF::SmoothDampAngle(t->eulerAngles().y, _targetRotation, _rotationVelocity,
                                             RotationSmoothTime, MathF::Infinity, dt);
    if (!isFirstPersonView) t->SetRotation(Quaternion::Euler(0, yaw, 0));
  }

  // The step follows the target yaw at once, while the visible turn is still catching up. Without
  // input _speed is 0, so the yaw kept from before moves nothing.
  const Vector3 targetDirection = Quaternion::Euler(0, _targetRotation, 0) * Vector3::forward;
  const Vector3 walkStep = targetDirection * (_speed * dt);
  engine::Rigidbody* body = _controller.Get();
  if (body && !body->isKinematic()) {
    // The vertical speed goes through the body's velocity so contacts stop it: stepped as a teleport,
    // the pull toward the ground would sink the body into the floor every frame.
    body->MovePosition(t->position() + walkStep);
    if (ownsVertical_) {
      Vector3 v = body->velocity();
      v.y = _verticalVelocity;
      body->SetVelocity(v);
    }
  } else {
    // Setting a velocity does not move a kinematic body, so here the vertical speed becomes a
    // distance: -2 over 0.02 s lowers the body by 0.04.
    const Vector3 to = t->position() + walkStep + Vector3(0, _verticalVelocity * dt, 0);
    if (body)
      body->MovePosition(to);
    else
      t->SetPosition(to);
  }

  // Maps the stick to 0..6: (0.5, 0.25) sums to 0.75 and gives 4.5, while a full diagonal sums to
  // 2, is capped at 1 and gives 6.
  if (engine::Animator* a = _hasAnimator ? _animator.Get() : nullptr)
    a->SetFloat("Forward", MathF::Min(1.0f, MathF::Abs(move.x) + MathF::Abs(move.y)) * 6);
}

void NPCThirdPersonController::CameraRotation() {
  NPCBrevantInputs* in = _input.Get();
  const float dt = Time::deltaTime();
  // The limit applies to the squared length, so look input shorter than 0.1 is ignored. Dividing
  // by 0.01 multiplies the turn by 100: an input of 1 over 0.02 s at sensitivity 1 turns 2
  // degrees.
  if (in && in->look.sqrMagnitude() >= _threshold && !LockCameraPosition) {
    _cameraTargetYaw += in->look.x * RotationSpeedFPC * dt / _threshold;
    _cameraTargetPitch += in->look.y * RotationSpeedFPC * dt / _threshold;
  }
  // The limits span the whole float range, so for the yaw this call does nothing but wrap it: 365
  // becomes 5.
  _cameraTargetYaw = ClampAngle(_cameraTargetYaw, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
  _cameraTargetPitch = ClampAngle(_cameraTargetPitch, BottomClamp, TopClamp);
  if (engine::GameObject* target = cameraTarget.Get())
    target->transform()->SetRotation(Quaternion::Euler(_cameraTargetPitch + CameraAngleOverride, _cameraTargetYaw, 0));
}

void NPCThirdPersonController::CameraRotationFPC() {
  NPCBrevantInputs* in = _input.Get();
  engine::GameObject* target = cameraTarget.Get();
  if (!in || !target || in->look.sqrMagnitude() < _threshold) return;
  const float dt = Time::deltaTime();
  _cameraTargetPitch += dt * in->look.y * RotationSpeedFPC * k_Half;
  // The yaw goes to the body about the world's vertical, while the pitch stays in the target's
  // local rotation, so looking up or down does not tilt the body.
  transform()->Rotate(Vector3::up * (dt * in->look.x * RotationSpeedFPC), engine::Space::World);
  _cameraTargetPitch = ClampAngle(_cameraTargetPitch, BottomClamp, TopClamp);
  _cameraTargetYaw = target->transform()->eulerAngles().y;
  target->transform()->SetLocalRotation(Quaternion::Euler(_cameraTargetPitch, 0, 0));
}

void NPCThirdPersonController::FallingDamage() {
  engine::Rigidbody* body = _controller.Get();
  const bool falling = body && body->velocity().y < 0;
  const float height = transform()->position().y;
  // Taken on the first falling frame, so after a jump the fall is measured from near its highest
  // point and not from the take-off.
  if (!wasFalling && !Grounded && falling) startOfFall = height;
  if (!wasGrounded && Grounded) TakeFallDamage.Invoke(startOfFall - height);
  // Updated last, because the tests above detect a change by comparing with the previous call.
  wasGrounded = Grounded;
  wasFalling = !Grounded && falling;
}

float NPCThirdPersonController::ClampAngle(float lfAngle, float lfMin, float lfMax) {
  if (lfAngle < -360.0f) lfAngle += 360.0f;
  if (lfAngle > 360.0f) lfAngle -= 360.0f;
  return MathF::Clamp(lfAngle, lfMin, lfMax);
}

void NPCThirdPersonController::Reflect(engine::TypeBuilder<NPCThirdPersonController>& t) {
  using C = NPCThirdPersonController;
  t.Field("isFirstPersonView", &C::isFirstPersonView)
      .Field("MoveSpeed", &C::MoveSpeed)
      .Field("CrouchSpeed", &C::CrouchSpeed)
      .Field("RotationSmoothTime", &C::RotationSmoothTime)
      .Field("RotationSpeedFPC", &C::RotationSpeedFPC)
      .Field("SpeedChangeRate", &C::SpeedChangeRate)
      .Field("JumpHeight", &C::JumpHeight)
      .Field("Gravity", &C::Gravity)
      .Field("JumpTimeout", &C::JumpTimeout)
      .Field("FallTimeout", &C::FallTimeout)
      .Field("Grounded", &C::Grounded)
      .Field("GroundedOffset", &C::GroundedOffset)
      .Field("GroundedRadius", &C::GroundedRadius)
      .Field("GroundLayers", &C::GroundLayers)
      .Field("cameraTarget", &C::cameraTarget)
      .Field("CameraAngleOverride", &C::CameraAngleOverride)
      .Field("LockCameraPosition", &C::LockCameraPosition)
      .Field("_mainCamera", &C::_mainCamera);
}

}  // namespace game
