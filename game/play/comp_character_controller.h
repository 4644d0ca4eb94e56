#pragma once

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"
#include "game/play/cross_fade_settings.h"

namespace engine {
class CapsuleCollider;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {
class NPCBrevantInputs;
}

namespace game::Tarnwick {

class Comp_SMBEventCurrator;

/// Lets a steered humanoid climb what stands in front of it: probes ahead with rays and capsule
/// sweeps while it gets move or climb input, picks step-up, vault, climb-up or hang by the obstacle's
/// height, cross-fades into that move and pins its root onto the ledge by target matching while the
/// move's state events open the matching windows and end the climb.
class Comp_CharacterController : public engine::Behaviour {
 public:
  /// Largest angle, degrees, between the facing and the wall's reversed normal.
  float _wallAngleMax = 0;
  /// Largest slope, degrees, of the top surface.
  float _groundAngleMax = 0;
  /// Layers of climbable geometry, for every ray and sweep.
  int _layerMaskClimb = 0;
  /// Height of the overpass ray; tops this high or higher need its hit.
  float _overpassHeight = 0;
  /// Heights above each of these start hang, climb-up, vault and step-up.
  float _hangHeight = 0;
  float _climbUpHeight = 0;
  float _vaultHeight = 0;
  float _stepHeight = 0;
  /// End point offset from the top point, in the end rotation's frame.
  engine::Vector3 _endOffset;
  /// Hang point offset from the wall point, in the wall-facing frame.
  engine::Vector3 _hangOffset;
  /// Local origin of the down ray; y is also its length (less the step height), z the forward rays'.
  engine::Vector3 _climbOriginDown;
  CrossFadeSettings _standToFreeHandSetting;
  CrossFadeSettings _climbUpSetting;
  CrossFadeSettings _vaultSetting;
  CrossFadeSettings _stepUpSetting;
  engine::MatchTargetWeightMask _weightMask{engine::Vector3::one, 1};
  /// Seconds after which a climb that never reported its end is ended anyway.
  float _climbTimeout = 5;

  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::CapsuleCollider> _capsule;
  engine::Ref<Comp_SMBEventCurrator> _eventCurrator;
  engine::Ref<NPCBrevantInputs> _input;
  /// From the start of a move until its end.
  bool _climbing = false;
  engine::Vector3 _endPosition;
  engine::RaycastHit _downRaycastHit;
  engine::RaycastHit _forwardRaycastHit;
  /// Looks along the wall's reversed horizontal normal.
  engine::Quaternion _forwardNormalXZRotation;
  engine::Vector3 _matchTargetPosition;
  engine::Quaternion _matchTargetRotation;

  /// Raised with true when a move starts and with false when a climb ends.
  static inline engine::Event<bool> isClimbing;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { isClimbing.Clear(); }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnAnimatorMove() override;
  void OnDestroy() override;

  /// Probes ahead; on success the top hit, the wall hit and where the character ends.
  bool CanClimb(engine::RaycastHit& downRaycastHit, engine::RaycastHit& forwardRaycastHit, engine::Vector3& endPosition);
  /// Whether the character's capsule, placed at the pose and grown by `inflate`, hits anything on its way.
  bool CharacterSweep(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 direction, float distance,
                      int layerMask, float inflate) const;
  /// Starts the move the last check's height calls for.
  void InitiateClimb();
  /// Answers a move state's event.
  void OnSMBEvent(std::string eventName);

  static void Reflect(engine::TypeBuilder<Comp_CharacterController>& t);

 private:
  /// Asks for a matching window; it opens once the move's state plays on its own.
  void MatchWindow(float start, float end);
  void EndClimb();
  /// Whether the base layer plays (or blends into) one of the move states.
  bool InMoveState() const;

  bool windowPending_ = false;
  float windowStart_ = 0, windowEnd_ = 1;
  float climbStarted_ = 0;
  bool moveSeen_ = false;
  /// The body made kinematic for the climb, to be let go again at its end.
  engine::Ref<engine::Rigidbody> heldBody_;
};

}  // namespace game::Tarnwick
