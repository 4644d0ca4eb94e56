/*
 * Walks an avatar to a target by letting a navigation agent plan the route while the third-person
 * motor does the moving. GotoTarget arms the agent and the isGoing flag, Update then passes the
 * agent's desired velocity to the input state and the motor frame by frame, and StopPerson ends
 * the walk. Update compares remaining distance with the agent's stopping distance to decide
 * arrival. The motor, input state and animator are fetched by onStart, which has to run before a
 * walk can move the body.
 */
#include "game/play/player_navigator.h"

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/line_renderer.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_third_person_controller.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kTooClose = -0.5f;
constexpr float kBackScale = 0.3f;
}  // namespace

void PlayerNavigator::onStart() {
  _npcThirdPersonController = GetComponent<NPCThirdPersonController>();
  if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) startMoveSpeed = motor->MoveSpeed;
  _input = GetComponent<NPCBrevantInputs>();
  animator = GetComponent<engine::Animator>();
}

float PlayerNavigator::Slack() const {
  // The 0 returned without a target or agent is above kTooClose, so a missing reference does not
  // start a retreat.
  const engine::Transform* t = target.Get();
  const engine::NavMeshAgent* a = agent.Get();
  if (!t || !a) return 0;
  return Vector3::Distance(t->position(), transform()->position()) - a->stoppingDistance();
}

void PlayerNavigator::Face(engine::Transform* what) {
  if (!what) return;
  const Vector3 p = what->position();
  // The avatar's own height replaces the target's, so the body turns about the vertical axis and
  // does not tilt.
  transform()->LookAt(Vector3(p.x, transform()->position().y, p.z));
}

float PlayerNavigator::CameraYaw() const {
  const NPCThirdPersonController* motor = _npcThirdPersonController.Get();
  const engine::GameObject* cam = motor ? motor->_mainCamera.Get() : nullptr;
  return cam ? cam->transform()->eulerAngles().y : 0.0f;
}

void PlayerNavigator::GotoTarget(engine::Transform* newTarget, float stoppingDistance) {
  gotoTarget.Invoke(true);
  isGoing = true;
  moveBack = false;
  target = newTarget;
  engine::NavMeshAgent* a = agent.Get();
  if (!a || !newTarget) return;
  a->SetEnabled(true);
  a->SetIsStopped(false);
  a->SetUpdateRotation(false);
  a->SetStoppingDistance(stoppingDistance);
  a->SetDestination(newTarget->position());
  // With a stopping distance of 2 and the target 1.2 away, slack is -0.8, below -0.5, so Update
  // backs off until the distance reaches 1.5.
  if (Slack() < kTooClose) moveBack = true;
}

void PlayerNavigator::StopPerson() {
  gotoTarget.Invoke(false);
  if (NPCBrevantInputs* in = _input.Get()) in->MoveInput({});
  if (engine::NavMeshAgent* a = agent.Get()) a->SetIsStopped(true);
  isGoing = moveBack = false;
  if (NPCThirdPersonController* motor = _npcThirdPersonController.Get()) motor->MoveSpeed = startMoveSpeed;
  if (engine::Animator* an = animator.Get()) an->SetFloat("Speed", 0);
}

void PlayerNavigator::DrawPath() {
  engine::LineRenderer* line = _lineRenderer.Get();
  engine::NavMeshAgent* a = agent.Get();
  if (!line || !a) return;
  const std::vector<Vector3> corners = a->path().corners();
  line->SetPositionCount(static_cast<int>(corners.size()));
  if (corners.size() < 2) return;
  // The first corner is replaced by the avatar's current position, so the line stays attached to
  // the body.
  line->SetPosition(0, transform()->position());
  for (size_t i = 1; i < corners.size(); ++i) line->SetPosition(static_cast<int>(i), corners[i]);
}

void PlayerNavigator::Update() {
  NPCThirdPersonController* motor = _npcThirdPersonController.Get();
  NPCBrevantInputs* in = _input.Get();
  engine::Transform* t = target.Get();
  if (moveBack && t && Slack() < kTooClose) {
    Face(t);
    const Vector3 away = transform()->position() - t->position();
    const float d = away.magnitude();
    // Standing exactly on the target gives no direction; the zero vector avoids a division by
    // zero.
    const Vector3 dir = d > 1e-5f ? away / d : Vector3::zero;
    const Vector2 move = Vector2(dir.x, dir.z) * kBackScale;
    if (in) in->MoveInput(move);
    if (motor) motor->MoveClient(move, CameraYaw(), false);
    return;
  }
  engine::NavMeshAgent* a = agent.Get();
  // Until the path is computed, the remaining distance cannot tell whether the avatar has arrived.
  if (!isGoing || !a || a->pathPending() || a->isStopped()) return;
  if (a->remainingDistance() > a->stoppingDistance()) {
    a->SetIsStopped(false);
    // Re-aims once every 30 frames, which follows a moving target without planning a new path each
    // frame.
    if (t && engine::Time::frameCount() % 30 == 1) a->SetDestination(t->position());
    const Vector3 v = a->desiredVelocity();
    const Vector2 move(v.x, v.z);
    if (in) in->MoveInput(move);
    if (motor) motor->MoveClient(move, CameraYaw(), false);
  } else if (t && Vector3::Distance(t->position(), transform()->position()) <= a->stoppingDistance()) {
    // StopPerson clears isGoing before reachedTarget is raised, so a listener may call GotoTarget
    // at once and its new walk is kept.
    StopPerson();
    Face(trueTarget ? trueTarget.Get() : t);
    reachedTarget.Invoke();
  }
}

void PlayerNavigator::Reflect(engine::TypeBuilder<PlayerNavigator>& t) {
  using N = PlayerNavigator;
  t.Field("target", &N::target)
      .Field("trueTarget", &N::trueTarget)
      .Field("agent", &N::agent)
      .Field("_npcThirdPersonController", &N::_npcThirdPersonController)
      .Field("_lineRenderer", &N::_lineRenderer)
      .Field("isGoing", &N::isGoing)
      .Field("moveBack", &N::moveBack);
}

}  // namespace game
