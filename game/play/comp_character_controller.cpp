/*
 * Finds a ledge ahead of the character, picks a climbing animation by its height and carries the
 * body to the top with target matching. Update probes with CanClimb, which leaves its hits and end
 * position in members that InitiateClimb reads to start the move. From there the animator's state
 * events arrive in OnSMBEvent, which opens match windows and finally calls EndClimb. LateUpdate
 * ends a climb whose event does not come. InitiateClimb switches off the capsule, motor and
 * physics, and EndClimb gives them back, so every way out of a climb has to pass through EndClimb.
 */
#include "game/play/comp_character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/play/comp_smb_event_currator.h"

namespace game::Tarnwick {

using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::TriggerPolicy;
using engine::Vector3;

namespace {

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// Unsigned angle in degrees; 0 when either vector is zero.
float AngleBetween(Vector3 a, Vector3 b) {
  // Without this guard a zero vector would give a meaningless angle; callers treat 0 as aligned.
  if (a.sqrMagnitude() < 1e-12f || b.sqrMagnitude() < 1e-12f) return 0;
  return Vector3::Angle(a, b);
}

// Dividing by the squared length lets the normal have any length: (0,0,1) against (0,1,1) gives
// (0,-0.5,0.5). A zero normal returns v unchanged.
Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
  const float n2 = normal.sqrMagnitude();
  if (n2 < 1e-12f) return v;
  return v - normal * (Vector3::Dot(v, normal) / n2);
}

}  // namespace

void Comp_CharacterController::Start() {
  _animator = GetComponent<engine::Animator>();
  _capsule = GetComponent<engine::CapsuleCollider>();
  _eventCurrator = GetComponent<Comp_SMBEventCurrator>();
  _input = GetComponent<NPCBrevantInputs>();
  if (Comp_SMBEventCurrator* curator = _eventCurrator.Get())
    curator->m_event.Add(this, &Comp_CharacterController::OnSMBEvent);
  else
    engine::Log::Warning("{}: no state event curator beside the climbing controller; climbs end only by time-out",
                         gameObject()->name());
}

void Comp_CharacterController::OnDestroy() {
  // The handler is bound to this object, so it must come off before the object is gone.
  if (Comp_SMBEventCurrator* curator = _eventCurrator.Get())
    curator->m_event.Remove(this, &Comp_CharacterController::OnSMBEvent);
}

void Comp_CharacterController::Update() {
  if (_climbing) return;
  NPCBrevantInputs* in = _input.Get();
  // Either the climb button or any movement input is enough to probe for a ledge.
  if (!in || (!in->climbUp && in->move.x == 0 && in->move.y == 0)) return;
  // The request is used up even when no ledge is found, so one press does not linger and start a
  // climb later.
  in->climbUp = false;
  if (CanClimb(_downRaycastHit, _forwardRaycastHit, _endPosition)) InitiateClimb();
}

void Comp_CharacterController::LateUpdate() {
  if (!_climbing) return;
  // The move's state may not show yet just after the cross-fade is asked for. Its absence
  // therefore counts as the end only after it has been seen once.
  if (InMoveState()) {
    moveSeen_ = true;
  } else if (moveSeen_) {
    engine::Log::Warning("{}: the climb's state ended without its end event", gameObject()->name());
    EndClimb();
    return;
  }
  if (engine::Time::time() - climbStarted_ > _climbTimeout) {
    engine::Log::Warning("{}: climb timed out after {} s", gameObject()->name(), _climbTimeout);
    EndClimb();
  }
}

void Comp_CharacterController::OnAnimatorMove() {
  engine::Animator* a = _animator.Get();
  if (!a) return;
  // Retries a window that MatchWindow had to put off because the base layer was still blending.
  if (windowPending_ && _climbing) MatchWindow(windowStart_, windowEnd_);
  // Root motion moves the body only while a match is running.
  if (a->isMatchingTarget()) a->ApplyBuiltinRootMotion();
}

// Casts down for a top and forward for a wall, checks their slopes, then sweeps the capsule along
// the way up and over. The outputs are cleared first and filled only when every check passes, so a
// failed probe leaves a zero end position and empty hits.
bool Comp_CharacterController::CanClimb(RaycastHit& downRaycastHit, RaycastHit& forwardRaycastHit, Vector3& endPosition) {
  endPosition = Vector3::zero;
  downRaycastHit = {};
  forwardRaycastHit = {};
  engine::Transform* tr = transform();
  const Vector3 position = tr->position();

  RaycastHit top;
  const Vector3 downOrigin = tr->TransformPoint(_climbOriginDown);
  // The ray stops at step height, so lower surfaces are not found. With an origin 3 up and a step
  // height of 0.3, on an upright, unscaled character, it is 2.7 long and ends 0.3 above the feet.
  if (!Physics::Raycast(downOrigin, Vector3::down, top, _climbOriginDown.y - _stepHeight, _layerMaskClimb,
                        TriggerPolicy::Ignore))
    return false;
  const float h = top.point.y - position.y;

  const Vector3 facing = Horizontal(tr->forward());
  const Vector3 facingDir = facing.sqrMagnitude() > 1e-12f ? facing.normalized() : Vector3::zero;
  const float reach = _climbOriginDown.z;
  RaycastHit wall;
  // Cast 0.1 below the top, so that it meets the face of the ledge rather than passing over it.
  const bool wallHit = Physics::Raycast(Vector3(position.x, top.point.y - 0.1f, position.z), facingDir, wall, reach,
                                        _layerMaskClimb, TriggerPolicy::Ignore);
  RaycastHit over;
  const bool overHit = Physics::Raycast(Vector3(position.x, position.y + _overpassHeight, position.z), facingDir, over,
                                        reach, _layerMaskClimb, TriggerPolicy::Ignore);
  if (!wallHit) return false;
  // Open space at overpass height under a top at least that high means something to walk beneath.
  // With an overpass height of 1.5, a top at 2 is refused if this ray hits nothing, but allowed if
  // a wall is there.
  if (!overHit && h >= _overpassHeight) return false;
  // The wall's normal points back at the character, so it is negated: facing the wall squarely
  // gives 0 degrees.
  if (AngleBetween(facing, -Horizontal(wall.normal)) > _wallAngleMax) return false;
  if (AngleBetween(top.normal, Vector3::up) > _groundAngleMax) return false;

  // The end offset is measured in a frame that looks along the facing direction laid onto the
  // top's slope.
  const Quaternion endRotation = Quaternion::LookRotation(ProjectOnPlane(facing, top.normal), Vector3::up);
  Vector3 end = top.point + endRotation * _endOffset;

  // Out of the top's collider, if the capsule would stand in it.
  engine::CapsuleCollider* capsule = _capsule.Get();
  if (capsule && top.collider) {
    engine::Transform* other = top.collider->transform();
    Vector3 direction;
    float distance = 0;
    if (Physics::ComputePenetration(capsule, end, tr->rotation(), top.collider, other->position(), other->rotation(),
                                    direction, distance))
      end += direction * distance;
  }

  const Vector3 up = tr->up();
  // The route is swept as two legs, straight up by h and then across to the end point. The radius
  // is shrunk by 0.05 so that surfaces the capsule merely touches do not block it.
  if (CharacterSweep(position, tr->rotation(), up, h, _layerMaskClimb, -0.05f)) return false;
  const Vector3 raised = position + up * h;
  const float across = Vector3::Distance(raised, end);
  // When the end lies right above the start there is no direction to divide out, so a zero one is
  // used.
  const Vector3 towards = across > 1e-5f ? (end - raised) / across : Vector3::zero;
  if (CharacterSweep(raised, tr->rotation(), towards, across, _layerMaskClimb, -0.05f)) return false;

  endPosition = end;
  downRaycastHit = top;
  forwardRaycastHit = wall;
  return true;
}

// Reports whether the capsule would hit something on the way; without a capsule it reports a clear
// path.
bool Comp_CharacterController::CharacterSweep(Vector3 position, Quaternion rotation, Vector3 direction, float distance,
                                              int layerMask, float inflate) const {
  const engine::CapsuleCollider* capsule = _capsule.Get();
  if (!capsule) return false;
  const Vector3 scale = transform()->lossyScale();
  const float r = capsule->radius() * std::max(std::abs(scale.x), std::abs(scale.z));
  const float height = capsule->height() * std::abs(scale.y);
  // Distance from the centre to each end sphere's centre. A radius of 0.3 and a height of 1.8 give
  // 0.6; a height below twice the radius gives 0, which casts a plain sphere.
  const float half = std::max(height, 2 * r) * 0.5f - r;
  const Vector3 axis = rotation * Vector3::up;
  const Vector3 centre = position + rotation * capsule->center();
  RaycastHit hit;
  return Physics::CapsuleCast(centre - axis * half, centre + axis * half, r + inflate, direction, hit, distance, layerMask,
                              TriggerPolicy::Ignore);
}

// Works from the hits and end position stored by the last CanClimb, so that call has to succeed
// first.
void Comp_CharacterController::InitiateClimb() {
  isClimbing.Invoke(true);
  _climbing = true;
  climbStarted_ = engine::Time::time();
  moveSeen_ = false;
  windowPending_ = false;
  engine::Animator* a = _animator.Get();
  if (a) {
    a->SetFloat("Forward", 0);
    // A trigger left set would fire an any-state transition the moment the move starts to show.
    if (const auto& controller = a->runtimeAnimatorController())
      for (const engine::AnimatorControllerParameter& p : controller->parameters)
        if (p.type == engine::AnimatorControllerParameterType::Trigger) a->ResetTrigger(p.nameHash);
  }
  if (engine::CapsuleCollider* capsule = _capsule.Get()) capsule->SetEnabled(false);
  // The motor and gravity keep off the body while the animation carries it.
  if (auto* motor = GetComponent<NPCThirdPersonController>()) motor->isClimbing = true;
  // Only a body that was not kinematic is remembered in heldBody_, so EndClimb does not release
  // one that was kinematic before the climb.
  if (auto* body = GetComponent<engine::Rigidbody>(); body && !body->isKinematic()) {
    body->SetVelocity(Vector3::zero);
    body->SetIsKinematic(true);
    heldBody_ = body;
  }

  _forwardNormalXZRotation = Quaternion::LookRotation(-Horizontal(_forwardRaycastHit.normal), Vector3::up);
  const float h = _downRaycastHit.point.y - transform()->position().y;
  const CrossFadeSettings* move = nullptr;
  // Limits are tested from the highest down, and a height equal to a limit falls to the next one.
  // With limits of 2, 1.2, 0.6 and 0.2, a height of 1.5 picks _climbUpSetting.
  if (h > _hangHeight) {
    move = &_standToFreeHandSetting;
    _matchTargetPosition = _forwardRaycastHit.point + _forwardNormalXZRotation * _hangOffset;
  } else if (h > _climbUpHeight) {
    move = &_climbUpSetting;
  } else if (h > _vaultHeight) {
    move = &_vaultSetting;
  } else if (h > _stepHeight) {
    move = &_stepUpSetting;
  }
  if (!move) {
    // No move fits this height, so the capsule, motor and body switched off above are handed back
    // at once.
    EndClimb();
    return;
  }
  // The hang first matches a point on the wall; the other moves go straight to the end position.
  if (move != &_standToFreeHandSetting) _matchTargetPosition = _endPosition;
  _matchTargetRotation = _forwardNormalXZRotation;
  Extentions::CrossFadeInFixedTime(a, *move);
}

// Enter events open a match window, given as fractions of the state's play time, and most exit
// events end the climb. Other names are ignored.
void Comp_CharacterController::OnSMBEvent(std::string eventName) {
  if (eventName == "StepUpEnter") {
    MatchWindow(0.3f, 0.8f);
  } else if (eventName == "VaultEnter") {
    MatchWindow(0, 0.65f);
  } else if (eventName == "DropEnter") {
    MatchWindow(0.2f, 0.5f);
  } else if (eventName == "ClimbUpEnter") {
    MatchWindow(0, 0.9f);
  } else if (eventName == "StandToFreeHangEnter") {
    MatchWindow(0.3f, 0.65f);
  } else if (eventName == "StandToFreeHangExit") {
    // A hang continues into the climb-up, so the target moves to the top before ClimbUpEnter asks
    // for its window. climbStarted_ is not reset, so one time-out covers both moves.
    _matchTargetPosition = _endPosition;
    _matchTargetRotation = _forwardNormalXZRotation;
    Extentions::CrossFadeInFixedTime(_animator.Get(), _climbUpSetting);
  } else if (eventName == "StepUpExit" || eventName == "VaultExit" || eventName == "DropExit" ||
             eventName == "ClimbUpExit" || eventName == "DropToAir") {
    EndClimb();
  }
}

void Comp_CharacterController::MatchWindow(float start, float end) {
  // Stored before the transition check so that OnAnimatorMove can ask again; a newer window
  // replaces one still waiting.
  windowStart_ = start;
  windowEnd_ = end;
  windowPending_ = true;
  engine::Animator* a = _animator.Get();
  // The animator matches on the state its base layer plays, so a window asked for while the move
  // still blends in waits for the blend to finish.
  if (!a || a->IsInTransition(0)) return;
  windowPending_ = false;
  a->MatchTarget(_matchTargetPosition, _matchTargetRotation, engine::AvatarTarget::Root, _weightMask, start, end);
}

bool Comp_CharacterController::InMoveState() const {
  const engine::Animator* a = _animator.Get();
  if (!a) return false;
  for (const CrossFadeSettings* s : {&_standToFreeHandSetting, &_climbUpSetting, &_vaultSetting, &_stepUpSetting}) {
    // A setting without a state name, or on a layer the animator lacks, cannot be playing and must
    // not be queried.
    if (s->stateName.empty() || s->layer < 0 || s->layer >= a->layerCount()) continue;
    if (a->GetCurrentAnimatorStateInfo(s->layer).IsName(s->stateName)) return true;
    // A state still blending in counts too, so going from the hang to the climb-up is not taken
    // for the end of the climb.
    if (a->IsInTransition(s->layer) && a->GetNextAnimatorStateInfo(s->layer).IsName(s->stateName)) return true;
  }
  return false;
}

void Comp_CharacterController::EndClimb() {
  // An exit event can arrive after a time-out has already ended the climb. The flag is kept so
  // that such a late call does not interrupt a match belonging to something else, though
  // isClimbing is still raised with false.
  const bool wasClimbing = _climbing;
  _climbing = false;
  windowPending_ = false;
  moveSeen_ = false;
  if (engine::CapsuleCollider* capsule = _capsule.Get()) capsule->SetEnabled(true);
  if (auto* motor = GetComponent<NPCThirdPersonController>()) motor->isClimbing = false;
  if (engine::Rigidbody* body = heldBody_.Get()) body->SetIsKinematic(false);
  heldBody_ = nullptr;
  if (engine::Animator* a = _animator.Get(); a && wasClimbing) a->InterruptMatchTarget(false);
  isClimbing.Invoke(false);
}

void Comp_CharacterController::Reflect(engine::TypeBuilder<Comp_CharacterController>& t) {
  using C = Comp_CharacterController;
  t.Field("_wallAngleMax", &C::_wallAngleMax)
      .Field("_groundAngleMax", &C::_groundAngleMax)
      .Field("_layerMaskClimb", &C::_layerMaskClimb)
      .Field("_overpassHeight", &C::_overpassHeight)
      .Field("_hangHeight", &C::_hangHeight)
      .Field("_climbUpHeight", &C::_climbUpHeight)
      .Field("_vaultHeight", &C::_vaultHeight)
      .Field("_stepHeight", &C::_stepHeight)
      .Field("_endOffset", &C::_endOffset)
      .Field("_hangOffset", &C::_hangOffset)
      .Field("_climbOriginDown", &C::_climbOriginDown)
      .Field("_standToFreeHandSetting", &C::_standToFreeHandSetting)
      .Field("_climbUpSetting", &C::_climbUpSetting)
      .Field("_vaultSetting", &C::_vaultSetting)
      .Field("_stepUpSetting", &C::_stepUpSetting)
      .Field("_climbTimeout", &C::_climbTimeout)
      .Method("OnSMBEvent", &C::OnSMBEvent)
      .Method("InitiateClimb", &C::InitiateClimb);
}

}  // namespace game::Tarnwick
