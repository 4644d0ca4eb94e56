/*
 * Contacts are kept as one record per collider in `Collisions`, the list that the solid and
 * trigger sources share through their base. An enter callback adds a record, fills it and then
 * raises the enter event, so listeners get complete data. An exit raises its event while the
 * record is still held and erases it afterwards. Each source's FixedUpdate ends the contacts that
 * can no longer get a usual exit, and the trigger source refills the remaining ones there too.
 */
#include "game/kit/object_collision_physics.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

CollisionData* ObjectCollisionPhysics::Find(const Collider* collider) {
  if (!collider) return nullptr;
  for (Entry& e : Collisions)
    if (e.collider.Get() == collider) return &e.data;
  return nullptr;
}

// Refusing a collider that is already held is what keeps the enter event to one per contact. The
// returned pointer leads into the vector, so it holds only until the list next grows or shrinks.
CollisionData* ObjectCollisionPhysics::Add(Collider* collider) {
  if (!collider || Find(collider)) return nullptr;
  Collisions.push_back({Ref<Collider>(collider), CollisionData{}});
  return &Collisions.back().data;
}

bool ObjectCollisionPhysics::Exit(const Collider* collider) {
  if (!collider) return false;
  for (size_t i = 0; i < Collisions.size(); ++i) {
    if (Collisions[i].collider.Get() != collider) continue;
    ExitAt(i);
    return true;
  }
  return false;
}

void ObjectCollisionPhysics::ExitAt(size_t index) {
  const ObjectId id = Collisions[index].collider.id();
  // Copied out because a listener may add or erase entries, which would leave a reference into the
  // vector dangling.
  const CollisionData data = Collisions[index].data;
  OnCollisionExitEvent.Invoke(data);
  // Found again by id: a listener may have changed the list, and a destroyed collider reads as none.
  auto it = std::find_if(Collisions.begin(), Collisions.end(), [&](const Entry& e) { return e.collider.id() == id; });
  // Nothing is left to erase when a listener has already removed the entry.
  if (it != Collisions.end()) Collisions.erase(it);
}

void ObjectCollisionPhysics::Reflect(TypeBuilder<ObjectCollisionPhysics>& t) {
  t.Field("OnCollisionEnterEvent", &ObjectCollisionPhysics::OnCollisionEnterEvent)
      .Field("OnCollisionExitEvent", &ObjectCollisionPhysics::OnCollisionExitEvent)
      .Property("IsColliding", &ObjectCollisionPhysics::IsColliding);
}

// Solid contacts ---------------------------------------------------------------------------------

void ObjectColliderPhysics::Fill(CollisionData& d, const Collision& c) const {
  // The first contact point stands for the whole contact; the others are not read.
  const ContactPoint p = c.GetContact(0);
  d.Normal = p.normal;
  d.OtherCollider = Ref<Collider>(c.collider());
  d.Point = p.point;
  d.Distance = Vector3::Distance(transform()->position(), d.Point);
}

void ObjectColliderPhysics::OnCollisionEnter(const Collision& c) {
  CollisionData* d = Add(c.collider());
  if (!d) return;
  Fill(*d, c);
  OnCollisionEnterEvent.Invoke(*d);
}

// Refreshes a held record in place and raises no event; a collider that was never added is
// ignored.
void ObjectColliderPhysics::OnCollisionStay(const Collision& c) {
  if (CollisionData* d = Find(c.collider())) Fill(*d, c);
}

void ObjectColliderPhysics::OnCollisionExit(const Collision& c) { Exit(c.collider()); }

void ObjectColliderPhysics::FixedUpdate() {
  // Walking backwards means an erase shifts only entries already visited. The size is checked
  // again because exit listeners may shorten the list during the walk.
  for (size_t i = Collisions.size(); i-- > 0;)
    if (i < Collisions.size() && !Collisions[i].collider) ExitAt(i);
}

void ObjectColliderPhysics::Reflect(TypeBuilder<ObjectColliderPhysics>& t) { t.Base<ObjectCollisionPhysics>(); }

// Trigger contacts -------------------------------------------------------------------------------

void ObjectTriggerPhysics::Fill(CollisionData& d, Collider* other) const {
  d.OtherCollider = Ref<Collider>(other);
  const Vector3 origin = transform()->position();
  const Vector3 forward = transform()->forward();
  // The ray is tested against this one collider only, so other objects in between do not block it.
  // A miss falls through to the closest point.
  if (RaycastDistance > 0) {
    RaycastHit hit;
    if (other->Raycast(Ray(origin, forward), hit, RaycastDistance)) {
      d.Normal = hit.normal;
      d.Point = hit.point;
      d.Distance = hit.distance;
      return;
    }
  }
  // The closest point brings no surface normal, so the reverse of the forward axis takes its
  // place.
  d.Normal = -forward;
  d.Point = other->ClosestPoint(origin);
  d.Distance = Vector3::Distance(origin, d.Point);
}

void ObjectTriggerPhysics::OnTriggerEnter(Collider* other) {
  CollisionData* d = Add(other);
  // A null `other` also ends here, before Fill dereferences it.
  if (!d) return;
  Fill(*d, other);
  OnCollisionEnterEvent.Invoke(*d);
}

void ObjectTriggerPhysics::OnTriggerExit(Collider* other) { Exit(other); }

void ObjectTriggerPhysics::FixedUpdate() {
  UnusedColliders.clear();
  // Exits wait until the refill loop is over, so no listener can change the list while it is
  // walked. With entries 1 and 3 gone, 3 leaves first and 1 still names the same entry.
  std::vector<size_t> gone;
  for (size_t i = 0; i < Collisions.size(); ++i) {
    Collider* c = Collisions[i].collider.Get();
    if (!c || !c->isActiveAndEnabled()) {
      UnusedColliders.push_back(Collisions[i].collider);
      gone.push_back(i);
    } else {
      Fill(Collisions[i].data, c);
    }
  }
  // A destroyed collider's handle reads as none, so gone entries leave by position, last first.
  for (size_t k = gone.size(); k-- > 0;)
    if (gone[k] < Collisions.size()) ExitAt(gone[k]);
}

void ObjectTriggerPhysics::Reflect(TypeBuilder<ObjectTriggerPhysics>& t) {
  t.Base<ObjectCollisionPhysics>().Field("RaycastDistance", &ObjectTriggerPhysics::RaycastDistance);
}

}  // namespace game
