/*
 * Adds HealthDelta to the health found on a touched collider's object or an ancestor. SetHealth
 * applies it once, at the moment of contact, and remembers the last collider and health it
 * resolved. AddCollision and RemoveCollision instead maintain a list that FixedUpdate walks every
 * physics step.
 */
#include "game/kit/collision_health_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

ObjectHealthController* CollisionHealthController::HealthOf(const Collider* collider) {
  return collider ? collider->GetComponentInParent<ObjectHealthController>(true) : nullptr;
}

void CollisionHealthController::SetHealth(CollisionData data) {
  Collider* other = data.OtherCollider.Get();
  // Repeated contacts with one collider skip the parent search. A collider without health returns
  // early and leaves the remembered pair as it was.
  if (other != cachedCollider.Get() || !cachedController) {
    ObjectHealthController* found = HealthOf(other);
    if (!found) return;
    cachedCollider = Ref<Collider>(other);
    cachedController = Ref<ObjectHealthController>(found);
  }
  ObjectHealthController* c = cachedController.Get();
  if (!c) return;
  c->SetHealth(c->Health() + HealthDelta);
}

void CollisionHealthController::AddCollision(CollisionData data) {
  Collider* other = data.OtherCollider.Get();
  if (!other) return;
  // One entry per collider keeps a repeated report from doubling the rate. Two colliders under the
  // same health still count twice.
  for (const Entry& e : healthControllers)
    if (e.collider.Get() == other) return;
  if (ObjectHealthController* found = HealthOf(other))
    healthControllers.push_back({Ref<Collider>(other), Ref<ObjectHealthController>(found)});
}

void CollisionHealthController::RemoveCollision(CollisionData data) {
  Collider* other = data.OtherCollider.Get();
  std::erase_if(healthControllers, [&](const Entry& e) { return !e.collider || e.collider.Get() == other; });
}

void CollisionHealthController::FixedUpdate() {
  std::erase_if(healthControllers, [](const Entry& e) { return !e.collider || !e.controller; });
  // A copy: a death listener may add or remove contacts.
  const std::vector<Entry> held = healthControllers;
  // HealthDelta is an amount per physics step, not per second: -2 at a time scale of 0.5 takes 1
  // health each step.
  const float delta = HealthDelta * Time::timeScale();
  for (const Entry& e : held)
    if (ObjectHealthController* c = e.controller.Get()) c->SetHealth(c->Health() + delta);
}

void CollisionHealthController::Reflect(TypeBuilder<CollisionHealthController>& t) {
  t.Field("HealthDelta", &CollisionHealthController::HealthDelta)
      .Method("SetHealth", &CollisionHealthController::SetHealth)
      .Method("AddCollision", &CollisionHealthController::AddCollision)
      .Method("RemoveCollision", &CollisionHealthController::RemoveCollision);
}

}  // namespace game
