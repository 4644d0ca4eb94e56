#pragma once

#include <string>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/math/quaternion.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;

/// A rigid-body character that walks along its avatar's view yaw and jumps from the ground.
class CharacterBasicController : public engine::Behaviour {
 public:
  /// Direction input that walks.
  std::string MovementDirection = "Movement";
  /// Button input that jumps.
  std::string JumpButton = "Jump";
  /// The avatar on this object, taken at creation.
  engine::Ref<AvatarOverallInput> input;
  float MoveSpeed = 2;
  /// Upward speed a jump starts with.
  float JumpPower = 5;
  bool isGrounded = false;
  engine::ContentEvent OnLand;
  engine::ContentEvent OnAirborne;
  /// The body on this object, taken at creation.
  engine::Ref<engine::Rigidbody> rigidbody;

  /// How far above the feet the ground probe starts and how long it is.
  static constexpr float kProbeLift = 0.1f;
  static constexpr float kProbeLength = 0.2f;

  bool IsGrounded() const { return isGrounded; }
  /// Raises OnLand or OnAirborne on a change, then stores the value.
  void SetIsGrounded(bool value);

  /// Whether the probe below the feet hits anything solid that is not part of this character:
  /// triggers, the ignore-raycast layer and the character's own colliders do not count.
  bool ProbeGround() const;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<CharacterBasicController>& t);

 private:
  // The view's rotation about the vertical, from the last physics step.
  engine::Quaternion yaw = engine::Quaternion::identity;
  bool reportedMissing = false;
  bool reportedMissingMovement = false;
  bool reportedMissingJump = false;
};

}  // namespace game
