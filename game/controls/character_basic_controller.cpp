/*
 * Drives a rigid body from the avatar's inputs at the physics rate. FixedUpdate takes the yaw from
 * the avatar's look rotation, probes the ground and sets the velocity, while Update applies the
 * stored yaw to the transform. Awake must have found both components, or the physics step logs
 * once and does nothing.
 */
#include "game/controls/character_basic_controller.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

using namespace engine;

namespace {

// The avatar's input of a name, or null; a missing name is logged once per flag.
AvatarOverallInput::VirtualInputComponent* FindOnce(AvatarOverallInput& avatar, const std::string& inputName,
                                                    bool& reported, const std::string& owner) {
  const auto& map = avatar.inputs();
  auto it = map.find(inputName);
  if (it != map.end()) return it->second;
  // The flag is not cleared when the input turns up later, so each missing input is logged once
  // per component.
  if (!reported) {
    reported = true;
    Log::Error("CharacterBasicController {}: avatar has no input \"{}\"", owner, inputName);
  }
  return nullptr;
}

}  // namespace

void CharacterBasicController::Awake() {
  input = GetComponent<AvatarOverallInput>();
  rigidbody = GetComponent<Rigidbody>();
}

void CharacterBasicController::SetIsGrounded(bool value) {
  // The events fire before the field changes, so a listener that reads IsGrounded still sees the
  // old value.
  if (value && !isGrounded) OnLand.Invoke();
  if (!value && isGrounded) OnAirborne.Invoke();
  isGrounded = value;
}

bool CharacterBasicController::ProbeGround() const {
  const Vector3 up = transform()->up();
  // Starting 0.1 above the position with a length of 0.2, the ray reaches 0.1 below it.
  const Vector3 origin = transform()->position() + up * kProbeLift;
  const Rigidbody* ownBody = rigidbody.Get();
  // All hits are walked because the character's own colliders may come before the ground.
  for (const RaycastHit& hit :
       Physics::RaycastAll(origin, -up, kProbeLength, kDefaultRaycastLayers, TriggerPolicy::Ignore)) {
    if (!hit.collider) continue;
    if (ownBody && hit.collider->attachedRigidbody() == ownBody) continue;
    if (hit.collider->transform()->IsChildOf(transform())) continue;
    return true;
  }
  return false;
}

void CharacterBasicController::FixedUpdate() {
  if (!input || !rigidbody) {
    if (!reportedMissing) {
      reportedMissing = true;
      Log::Error("CharacterBasicController {}: needs an AvatarOverallInput and a Rigidbody on its object", name());
    }
    return;
  }
  // Keeping only the yaw stops a view tilted up or down from tilting the movement.
  yaw = Quaternion::Euler(0, input->LookRotation.eulerAngles().y, 0);
  const AvatarOverallInput::VirtualInputComponent* movement =
      FindOnce(*input, MovementDirection, reportedMissingMovement, name());
  const AvatarOverallInput::VirtualInputComponent* jump = FindOnce(*input, JumpButton, reportedMissingJump, name());
  const Vector2 direction = movement ? movement->Direction : Vector2::zero;
  // Input x goes sideways and y forward: at yaw 90, input (0, 1) becomes (1, 0, 0).
  const Vector3 move = yaw * Vector3(direction.x, 0, direction.y);

  // Probing before the jump test makes it use this step's ground state.
  SetIsGrounded(ProbeGround());
  const bool jumping = isGrounded && jump && jump->isPressed();
  // A jump replaces the vertical speed; otherwise the body's own is kept so falling continues
  // undisturbed.
  const float verticalSpeed = jumping ? JumpPower : rigidbody->velocity().y;
  rigidbody->SetVelocity(Vector3(move.x * MoveSpeed, verticalSpeed, move.z * MoveSpeed));
}

void CharacterBasicController::Update() { transform()->SetLocalRotation(yaw); }

void CharacterBasicController::Reflect(TypeBuilder<CharacterBasicController>& t) {
  using C = CharacterBasicController;
  // Writing the field isGrounded by name bypasses the events; the property IsGrounded goes through
  // SetIsGrounded and raises them.
  t.Field("MovementDirection", &C::MovementDirection)
      .Field("JumpButton", &C::JumpButton)
      .Field("input", &C::input)
      .Field("MoveSpeed", &C::MoveSpeed)
      .Field("JumpPower", &C::JumpPower)
      .Field("isGrounded", &C::isGrounded)
      .Field("OnLand", &C::OnLand)
      .Field("OnAirborne", &C::OnAirborne)
      .Field("rigidbody", &C::rigidbody)
      .Property("IsGrounded", &C::IsGrounded, &C::SetIsGrounded);
}

}  // namespace game
