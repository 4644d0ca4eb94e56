#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace engine {
class Animator;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class IEqInit;
class NPCBrevantInputs;

/// The rigid-body motor of a humanoid NPC: started for every NPC, it walks and turns the body relative
/// to the camera's heading only while the player steers it, and turns the camera target by the look input.
class NPCThirdPersonController : public engine::Behaviour {
 public:
  /// When set, the body is not turned toward the walking direction.
  bool isFirstPersonView = false;
  /// Walking speed, units per second; also the agent speed of an alerted brain.
  float MoveSpeed = 2;
  /// Speed while crouching.
  float CrouchSpeed = 2;
  /// Smoothing time of the body's turn, seconds.
  float RotationSmoothTime = 0.12f;
  /// Look sensitivity of the camera target.
  float RotationSpeedFPC = 1;
  /// Rate of the animation-blend change.
  float SpeedChangeRate = 10;
  float JumpHeight = 1.2f;
  /// Gravity of the motor's own vertical speed.
  float Gravity = -15;
  /// Seconds on the ground before another jump is allowed.
  float JumpTimeout = 0.5f;
  /// Seconds in the air before the free-fall flag is set.
  float FallTimeout = 0.15f;
  /// Result of the last ground check.
  bool Grounded = true;
  /// The ground-check sphere's centre is this far below the NPC's position (negative: above).
  float GroundedOffset = -0.14f;
  float GroundedRadius = 0.28f;
  /// Layers that count as ground, as a mask.
  int GroundLayers = 0;
  /// What the camera rig follows while the player steers; the look input turns it.
  engine::Ref<engine::GameObject> cameraTarget;
  /// Pitch limits of the camera target, degrees.
  float TopClamp = 70;
  float BottomClamp = 10;
  /// Added to the pitch when the camera target's rotation is applied.
  float CameraAngleOverride = 0;
  /// When set, look input does not turn the camera target.
  bool LockCameraPosition = false;

  float _cameraTargetYaw = 0;
  float _cameraTargetPitch = 0;
  float _speed = 0;
  float _animationBlend = 0;
  /// Target yaw of the body, degrees.
  float _targetRotation = 0;
  float _rotationVelocity = 0;
  /// The motor's own vertical speed.
  float _verticalVelocity = 0;
  float _terminalVelocity = 53;
  bool _crouching = false;
  float _jumpTimeoutDelta = 0;
  float _fallTimeoutDelta = 0;
  int _animIDSpeed = 0;
  int _animIDGrounded = 0;
  int _animIDJump = 0;
  int _animIDFreeFall = 0;
  int _animIDMotionSpeed = 0;
  int _animIDCrouch = 0;
  engine::Ref<engine::Animator> _animator;
  /// The NPC's rigid body, there while the player steers it.
  engine::Ref<engine::Rigidbody> _controller;
  engine::Ref<NPCBrevantInputs> _input;
  /// The camera whose heading steers.
  engine::Ref<engine::GameObject> _mainCamera;
  /// Smallest squared look input that turns the camera target; also the divisor of that turn.
  static constexpr float _threshold = 0.01f;
  /// The object has an NPCController.
  bool _hasAnimator = false;
  bool isGoing = false;
  bool isFishing = false;
  /// Factor of the first-person pitch turn.
  static constexpr float k_Half = 0.5f;
  float m_CapsuleHeight = 0;
  engine::Vector3 m_CapsuleCenter;
  /// Declared for fall damage; raised only by FallingDamage.
  static inline engine::Event<float> TakeFallDamage;
  bool isInit = false;
  bool wasFalling = false;
  bool wasGrounded = false;
  float startOfFall = 0;
  /// While set the motor does not move the NPC.
  bool isClimbing = false;
  /// Raised by every MoveClient call with and without move input.
  static inline engine::Event<> walk;
  static inline engine::Event<> stop;
  /// The NPC, as given to OnStart.
  engine::Ref<IEqInit> eqInit;

  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    TakeFallDamage.Clear();
    walk.Clear();
    stop.Clear();
  }

  /// Prepares the motor for an NPC: its animator, rigid body, input state, animator ids and timers.
  /// Called when the NPC initialises and again when the player takes it.
  void OnStart(IEqInit* _eqInit);
  /// One movement step: `move` relative to the heading `mainCameraY` (degrees); `crouch` is not used.
  void MoveClient(engine::Vector2 move, float mainCameraY, bool crouch);
  /// Raises TakeFallDamage with the height fallen on the frame the body lands.
  void FallingDamage();
  /// First-person look: pitches the camera target and turns the body.
  void CameraRotationFPC();
  void ScaleCapsuleForCrouching(bool) {}
  bool PreventStandingInLowHeadroom() { return false; }
  /// Wraps once by 360 outside -360..360, then clamps.
  static float ClampAngle(float lfAngle, float lfMin, float lfMax);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  static void Reflect(engine::TypeBuilder<NPCThirdPersonController>& t);

 private:
  /// The jump and gravity step ran this frame, so the motor sets the body's vertical speed.
  bool ownsVertical_ = false;

  void AssignAnimationIDs();
  void GroundedCheck();
  void JumpAndGravity();
  void CameraRotation();
  /// The animator to drive, only when the object is an NPC and its controller has parameter `id`.
  engine::Animator* NpcAnimator(int id) const;
};

}  // namespace game
