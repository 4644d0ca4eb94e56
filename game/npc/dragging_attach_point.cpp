/*
 * Hangs an NPC from the joint on this object while it is dragged, then lets go of it.
 * StartDragging looks up the NPC's components through the ragdoll kit, connects the joint to a
 * bone, switches the ragdoll on and queues ReconnectToDummy for the next frame. StopDragging works
 * on the references StartDragging stored, so the two are meant to be called as a pair.
 */
#include "game/npc/dragging_attach_point.h"

#include "engine/anim/animator.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/ragdoll_push_and_get_up.h"

namespace game {

using engine::Transform;

void DraggingAttachPoint::StartDragging(engine::Vector3 dragPoint) {
  joint = gameObject()->GetComponent<engine::Joint>();
  engine::ProceduralRagdoll* kit = ragdoll.Get();
  // Without a kit npc stays null and the lookups below give empty references, so the ragdoll steps
  // further down skip themselves.
  engine::GameObject* npc = kit ? kit->gameObject() : nullptr;
  _ragdollPushAndGetUp = npc ? npc->GetComponent<RagdollPushAndGetUp>() : nullptr;
  transform()->SetPosition(dragPoint);
  NPCRagdollDismember* bridge = npc ? npc->GetComponent<NPCRagdollDismember>() : nullptr;
  characterRagdollPhysics = bridge ? bridge->characterRagdollPhysics : engine::Ref<CharacterRagdollPhysics>();

  engine::Joint* j = joint.Get();
  if (j) {
    if (engine::Rigidbody* bone = ConnectedBone.Get()) {
      j->SetConnectedBody(bone);
    } else {
      // Cleared first, so a search that finds nothing cannot connect the bone left over from an
      // earlier drag.
      tmpBone.Reset();
      RecursiveGetChildByName(kit ? kit->dummyRoot.Get() : nullptr, ConnectedBoneStr);
      if (Transform* found = tmpBone.Get())
        if (auto* body = found->gameObject()->GetComponent<engine::Rigidbody>()) j->SetConnectedBody(body);
    }
    // Read back from the joint, so tr matches whichever branch above connected a body;
    // ReconnectToDummy finds the dummy bone from it.
    engine::Rigidbody* held = j->connectedBody();
    tr = held ? held->transform() : nullptr;
  } else {
    engine::Log::Error("DraggingAttachPoint {}: no joint on the attach point", gameObject()->name());
    tr.Reset();
  }

  if (CharacterRagdollPhysics* links = characterRagdollPhysics.Get()) links->EnableRagdoll(true);
  // push was found on npc, so npc cannot be null inside this block.
  if (RagdollPushAndGetUp* push = _ragdollPushAndGetUp.Get()) {
    // Set up once; a later drag keeps what the NPC's own Init gave it.
    if (!push->isInit) push->Init(nullptr, npc->GetComponent<engine::Animator>());
    push->EnableRagDoll();
  }
  StartCoroutine(ReconnectToDummy());
}

engine::Routine DraggingAttachPoint::ReconnectToDummy() {
  co_await engine::NextFrame();
  // Fetched after the wait, because any of these objects may have gone during that frame.
  engine::ProceduralRagdoll* kit = ragdoll.Get();
  Transform* held = tr.Get();
  engine::Joint* j = joint.Get();
  if (!kit || !held || !j) co_return;
  // With no dummy bone, or no body on it, the joint keeps the body it already has.
  if (Transform* dummy = kit->DummyBoneOf(held))
    if (auto* body = dummy->gameObject()->GetComponent<engine::Rigidbody>()) j->SetConnectedBody(body);
}

void DraggingAttachPoint::StopDragging() {
  engine::ProceduralRagdoll* kit = ragdoll.Get();
  if (kit)
    if (NPCController* npc = kit->gameObject()->GetComponent<NPCController>()) npc->SetStatus(NPCStatus::Idle);
  if (CharacterRagdollPhysics* links = characterRagdollPhysics.Get()) links->EnableRagdoll(false);
  if (engine::Joint* j = joint.Get()) j->SetConnectedBody(nullptr);
}

void DraggingAttachPoint::RecursiveGetChildByName(Transform* parent, const std::string& name) {
  if (!parent) return;
  // The parent itself is not compared. The walk goes on after a match, so a namesake deeper under
  // a matching child replaces it.
  for (int i = 0; i < parent->childCount(); ++i) {
    Transform* child = parent->GetChild(i);
    if (child->gameObject()->name() == name) tmpBone = child;
    RecursiveGetChildByName(child, name);
  }
}

void DraggingAttachPoint::Reflect(engine::TypeBuilder<DraggingAttachPoint>& t) {
  using D = DraggingAttachPoint;
  t.Field("ragdoll", &D::ragdoll)
      .Field("ConnectedBone", &D::ConnectedBone)
      .Field("ConnectedBoneStr", &D::ConnectedBoneStr)
      .Field("joint", &D::joint);
}

}  // namespace game
