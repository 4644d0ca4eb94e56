/*
 * Cuts a bone off an NPC when its joint is strained too far or when BreakJoint is called. SetUp
 * finds the NPC, the joint and the visual, and listens for the visual's completed cuts.
 * FixedUpdate compares the strain with the squared limits and starts Dismemberment, which cuts the
 * same named part from both bodies. When the visual reports that part done, the listener takes the
 * joint's strength away and removes this component.
 */
#include "game/npc/joint_dismember_physics.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/game_manager.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"

namespace game {

using engine::Transform;

void JointDismemberPhysics::Awake() {
  // Squared once here, so FixedUpdate can compare squared magnitudes without square roots; a later
  // change to breakForce or breakTorque has no effect on these.
  sqrBreakForce = breakForce * breakForce;
  sqrBreakTorque = breakTorque * breakTorque;
  SetUp();
}

// A parts body made while its NPC is still being put together finds the NPC only now.
void JointDismemberPhysics::Start() {
  if (!npcController || !visual) SetUp();
  if (!npcController || !visual)
    engine::Log::Error("JointDismemberPhysics on {}: no NPC with a \"Dismember\" visual above it", gameObject()->name());
}

void JointDismemberPhysics::SetUp() {
  // Each reference is looked up only while empty, so SetUp can run again from Start and fill in
  // just what Awake did not find.
  if (!npcController) npcController = gameObject()->GetComponentInParent<NPCController>(true);
  if (!joint) joint = gameObject()->GetComponent<engine::Joint>();
  if (!visual)
    if (NPCController* npc = npcController.Get())
      for (Transform* child : npc->transform()->children())
        if (child->gameObject()->name() == "Dismember") {
          // The search ends at the first child with this name, whether or not it holds a visual.
          visual = child->gameObject()->GetComponentInChildren<RagdollDismembermentVisual>(false);
          break;
        }
  RagdollDismembermentVisual* v = visual.Get();
  // SetUp may run twice; the flag keeps the listener from being added a second time.
  if (!v || listening_) return;
  listening_ = true;
  // The listener holds a reference it can test instead of a bare pointer, since the event may come
  // after this component is gone.
  const engine::Ref<JointDismemberPhysics> self(this);
  v->OnDismemberCompleted.AddListener(
      [self](const std::string& fragment) {
        JointDismemberPhysics* me = self.Get();
        // The visual reports every fragment to all its listeners, so each bone reacts only to its
        // own name.
        if (!me || fragment != me->gameObject()->name()) return;
        // The physics breaks a joint with no strength left at its next step.
        if (engine::Joint* j = me->joint.Get()) j->SetBreakForce(0);
        engine::Object::Destroy(me);
      },
      this);
}

void JointDismemberPhysics::FixedUpdate() {
  NPCController* npc = npcController.Get();
  engine::Joint* j = joint.Get();
  if (!npc || !npc->allowFreeDismember || !j) return;
  if (Overstrained(j->currentForce(), j->currentTorque(), engine::Time::timeScale(), sqrBreakForce, sqrBreakTorque)) {
    BreakJoint();
    engine::Log::Info("Dismember");
  }
}

bool JointDismemberPhysics::Overstrained(engine::Vector3 force, engine::Vector3 torque, float timeScale,
                                         float sqrBreakForce, float sqrBreakTorque) {
  // Squared because it scales squared magnitudes. With a limit of 1000, a force of 800 gives
  // 640000 against 1000000 and holds; at time scale 2 it becomes 2560000 and breaks.
  const float s = timeScale * timeScale;
  return s * force.sqrMagnitude() > sqrBreakForce || s * torque.sqrMagnitude() > sqrBreakTorque;
}

void JointDismemberPhysics::BreakJoint() {
  if (!visual) return;
  StartCoroutine(Dismemberment());
}

engine::Routine JointDismemberPhysics::Dismemberment() {
  const engine::Ref<JointDismemberPhysics> self(this);
  RagdollDismembermentVisual* parts = visual.Get();
  CharacterRagdollPhysics* links = parts ? parts->GetComponentInParent<CharacterRagdollPhysics>(true) : nullptr;
  NPCController* npc = npcController.Get();
  // Checked before anything is changed, so a failed setup leaves both bodies whole.
  if (!links || !npc || !npc->npcRagdollDismember) {
    engine::Log::Error("JointDismemberPhysics on {}: needs ragdoll links above its visual and the NPC's bridge",
                       gameObject()->name());
    co_return;
  }
  links->UpdatePosition();
  co_await engine::WaitForEndOfFrame();
  // This component may have been destroyed during the wait, so self is tested before any member is
  // touched, and the NPC and its bridge are fetched again.
  if (!self) co_return;
  npc = npcController.Get();
  NPCRagdollDismember* bridge = npc ? npc->npcRagdollDismember.Get() : nullptr;
  if (!bridge) co_return;
  if (GameManager* hub = GameManager::Instance.Get(); hub && hub->ShowDismemberDebug())
    engine::Log::Info("JointDismemberPhysics Apply hit {}", gameObject()->name());
  bridge->ApplyDamage(transform());
  const std::string& part = gameObject()->name();
  RagdollDismembermentVisual* original = nullptr;
  // The visual of the NPC's own body is looked for on its first child, then on the NPC itself.
  if (npc->transform()->childCount() > 0)
    original = npc->transform()->GetChild(0)->gameObject()->GetComponent<RagdollDismembermentVisual>();
  if (!original) original = npc->GetComponent<RagdollDismembermentVisual>();
  if (original) original->Dismember(part, true);
  // Both cuts go by this object's name, so the bone must have the same name in both visuals.
  if (RagdollDismembermentVisual* v = visual.Get()) v->Dismember(part, false);
  // Stops the strain checks once the cut is made. The early exits above leave the component
  // enabled, so a later strain can try again.
  SetEnabled(false);
}

void JointDismemberPhysics::AddForce() {
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    const engine::Vector3 push(10, 10, 10);
    body->AddForce(push);
    body->AddTorque(push);
    body->AddRelativeForce(push);
    body->AddRelativeTorque(push);
  }
  if (engine::Joint* j = joint.Get()) {
    const engine::Vector3 f = j->currentForce(), t = j->currentTorque();
    // The last number is the squared force, to be compared with sqrBreakForce and not with
    // breakForce.
    engine::Log::Info("Adding Force ({}, {}, {}) ({}, {}, {}) {}", f.x, f.y, f.z, t.x, t.y, t.z, f.sqrMagnitude());
  }
}

void JointDismemberPhysics::Reflect(engine::TypeBuilder<JointDismemberPhysics>& t) {
  using J = JointDismemberPhysics;
  t.Field("breakForce", &J::breakForce).Field("breakTorque", &J::breakTorque);
}

}  // namespace game
