/*
 * Attach parents the body behind a contact to this object and remembers the pair in `children`;
 * Detach looks the pair up by collider and releases the body. Both take a contact record, the same
 * data that collision events carry.
 */
#include "game/kit/object_snap_physics.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ObjectSnapPhysics::Attach(CollisionData data) {
  Collider* c = data.OtherCollider.Get();
  if (!c) return;
  // The outermost body: the last one met walking up from the collider.
  Rigidbody* outer = nullptr;
  // A limb with its own body under a character with another yields the character, so the whole
  // object is moved.
  for (Transform* t = c->transform(); t; t = t->parent())
    if (Rigidbody* b = t->GetComponent<Rigidbody>()) outer = b;
  if (!outer) return;
  Transform* child = outer->transform();
  if (child == transform() || transform()->IsChildOf(child)) return;  // would parent itself
  // A collider attached before gets its entry updated, which keeps one entry per collider.
  auto it = std::find_if(children.begin(), children.end(), [&](const Entry& e) { return e.collider.Get() == c; });
  if (it != children.end())
    it->child = Ref<Transform>(child);
  else
    children.push_back({Ref<Collider>(c), Ref<Transform>(child)});
  child->SetParent(transform(), true);
}

void ObjectSnapPhysics::Detach(CollisionData data) {
  Collider* c = data.OtherCollider.Get();
  std::erase_if(children, [](const Entry& e) { return !e.collider && !e.child; });
  // The test of `c` keeps a null collider from matching an entry whose own collider has been
  // destroyed, as both read as null.
  auto it = std::find_if(children.begin(), children.end(), [&](const Entry& e) { return c && e.collider.Get() == c; });
  if (it == children.end()) {
    Log::Warning("{}: detach of {} which was never attached", name(), c ? c->name() : std::string("no collider"));
    return;
  }
  // Read before the erase, which invalidates the iterator.
  Transform* child = it->child.Get();
  children.erase(it);
  // A body that has since been moved under something else is left there. Otherwise it goes to this
  // object's own parent, since the parent it had before attaching is not recorded.
  if (child && child->parent() == transform()) child->SetParent(transform()->parent(), true);
}

void ObjectSnapPhysics::Reflect(TypeBuilder<ObjectSnapPhysics>& t) {
  t.Method("Attach", &ObjectSnapPhysics::Attach).Method("Detach", &ObjectSnapPhysics::Detach);
}

}  // namespace game
