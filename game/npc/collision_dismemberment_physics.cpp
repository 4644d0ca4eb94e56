/*
 * Turns a hit on a collider into damage, choosing the route by the name of the object's layer. For
 * a dummy bone it finds the NPC through the dummy's marker and then the matching real bone; for a
 * parts body it searches the collider's own object and its parents. Both routes fill joint,
 * _characterRagdollPhysics and npc, which ApplyHit then reads, so they must be set before that
 * call. Items take the hit directly, and other layers are ignored.
 */
#include "game/npc/collision_dismemberment_physics.h"

#include <stdexcept>
#include <string>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/i_eq_init.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/kit/collision_data.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/npc/joint_dismember_physics.h"
#include "game/npc/npc_controller.h"

namespace game {

using engine::Collider;
using engine::GameObject;
using engine::Transform;

namespace {

/// A lookup on the hit path that found nothing.
struct Missing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Passes a found pointer through and throws on null, so the chain of lookups below needs no branch
// per step; DismemberCollider catches the throw and logs the text.
template <class T>
T* Require(T* found, const char* what) {
  if (!found) throw Missing(what);
  return found;
}

}  // namespace

void CollisionDismembermentPhysics::DismemberCollider(Collider* collider) {
  if (!collider || !collider->gameObject()) return;
  try {
    GameObject* go = collider->gameObject();
    const std::string& layer = engine::LayerMask::LayerToName(go->layer());
    if (layer == "RagdollDummy") {
      auto* marker = Require(engine::DummyRootMarker::FindFrom(go->transform()), "no dummy marker");
      npc = dynamic_cast<NPCController*>(marker->owner.Get());
      NPCController* owner = Require(npc.Get(), "the dummy names no NPC");
      Transform* dismember = Require(owner->transform()->Find("Dismember"), "no \"Dismember\" child");
      auto* visual = Require(dismember->gameObject()->GetComponentInChildren<RagdollDismembermentVisual>(false),
                             "no dismemberment visual");
      const BodyFragment* fragment = nullptr;
      // The dummy's bones are separate objects from the model's, so the two are paired by object
      // name; the first fragment with that name wins.
      for (const BodyFragment& f : visual->Fragments)
        if (f.bone && f.bone->gameObject()->name() == go->name()) {
          fragment = &f;
          break;
        }
      // A dummy bone that no fragment names is no error: the hit ends here without a log line.
      if (!fragment || !fragment->bone) return;
      GameObject* boneObject = fragment->bone->gameObject();
      joint = boneObject->GetComponent<JointDismemberPhysics>();
      _characterRagdollPhysics = owner->gameObject()->GetComponentInChildren<CharacterRagdollPhysics>(false);
      // The hit position is that of the dummy bone, while the collider to detach is the one on the
      // real bone.
      ApplyHit(go->transform()->position(), boneObject->GetComponent<Collider>());
    } else if (layer == "RagdollParts") {
      _characterRagdollPhysics = go->GetComponentInParent<CharacterRagdollPhysics>(true);
      joint = go->GetComponent<JointDismemberPhysics>();
      npc = go->GetComponentInParent<NPCController>(true);
      ApplyHit(go->transform()->position(), collider);
    } else if (layer == "NonNPC") {
      IEqInit* item = Require(go->GetComponent<IEqInit>(), "no item on the object");
      item->ApplyHit(10, go->transform()->position(), nullptr, 0.1f, true);
    }
  } catch (const std::exception& e) {
    engine::Log::Error("Exception Dismember: {} ({})", e.what(), collider->gameObject()->name());
  } catch (...) {
    engine::Log::Error("Exception Dismember ({})", collider->gameObject()->name());
  }
}

void CollisionDismembermentPhysics::Dismember(CollisionData data) { DismemberCollider(data.OtherCollider.Get()); }

void CollisionDismembermentPhysics::ApplyHit(engine::Vector3 position, Collider* _collider) {
  // Each of the three references may be empty, and its step is then skipped: an NPC without a
  // joint watcher is still hurt, with null passed for the bone.
  if (CharacterRagdollPhysics* links = _characterRagdollPhysics.Get()) links->DetachCollider(_collider);
  JointDismemberPhysics* watcher = joint.Get();
  if (watcher) watcher->BreakJoint();
  if (NPCController* victim = npc.Get())
    victim->ApplyHit(10, position, watcher ? watcher->transform() : nullptr, 0.1f, false);
}

void CollisionDismembermentPhysics::Reflect(engine::TypeBuilder<CollisionDismembermentPhysics>& t) {
  using C = CollisionDismembermentPhysics;
  // The references are registered by name, and Dismember is registered so that contact events
  // bound in content can call it.
  t.Field("joint", &C::joint).Field("_characterRagdollPhysics", &C::_characterRagdollPhysics).Field("npc", &C::npc);
  t.Method("Dismember", &C::Dismember);
}

}  // namespace game
