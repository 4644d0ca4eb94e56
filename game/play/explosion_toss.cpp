/*
 * Gives the bodies found in a sphere one outward impulse at start-up, with a strength drawn at
 * random between two bounds.
 */
#include "game/play/explosion_toss.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"

namespace game {

void ExplosionToss::Start() {
  if (!explosionPoint.Get()) explosionPoint = transform();
  const engine::Vector3 centre = explosionPoint.Get()->position();
  // Drawn once, before the loop, so every push has the same strength; distance from the centre
  // does not weaken it.
  const float force = engine::Random::Range(minExplosionForce, maxExplosionForce);
  // A body with several colliders in range is pushed once for each of them.
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, explosionRadius)) {
    engine::Rigidbody* body = c->attachedRigidbody();
    if (!body) continue;
    const engine::Vector3 away = c->transform()->position() - centre;
    // An offset of (3, 4, 0) becomes (0.6, 0.8, 0), and a force of 10 then pushes by (6, 8, 0). A
    // collider practically at the centre has no direction and gets a zero push.
    const engine::Vector3 dir = away.magnitude() > 0.00001f ? away.normalized() : engine::Vector3::zero;
    body->AddForce(dir * force, engine::ForceMode::Impulse);
  }
}

void ExplosionToss::Reflect(engine::TypeBuilder<ExplosionToss>& t) {
  using C = ExplosionToss;
  t.Field("explosionPoint", &C::explosionPoint)
      .Field("minExplosionForce", &C::minExplosionForce)
      .Field("maxExplosionForce", &C::maxExplosionForce)
      .Field("explosionRadius", &C::explosionRadius);
}

}  // namespace game
