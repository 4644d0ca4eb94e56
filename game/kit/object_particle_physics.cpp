#include "game/kit/object_particle_physics.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ObjectParticlePhysics::Start() {
  particle = Ref<ParticleSystem>(GetComponent<ParticleSystem>());
  collisionEvents.clear();
}

void ObjectParticlePhysics::OnParticleCollision(GameObject* other) {
  ParticleSystem* system = particle.Get();
  if (!system || !other) return;
  system->GetCollisionEvents(other, collisionEvents);
  // A copy: a listener may raise more hits or destroy things while the list is walked.
  const std::vector<ParticleCollisionEvent> events = collisionEvents;
  for (const ParticleCollisionEvent& e : events) {
    CollisionData d;
    d.OtherCollider = Ref<Collider>(dynamic_cast<Collider*>(e.colliderComponent));
    if (e.colliderComponent && !d.OtherCollider) continue;  // not a collider
    d.Point = e.intersection;
    OnCollisionEnterEvent.Invoke(d);
  }
}

void ObjectParticlePhysics::Reflect(TypeBuilder<ObjectParticlePhysics>& t) { t.Base<ObjectCollisionPhysics>(); }

}  // namespace game
