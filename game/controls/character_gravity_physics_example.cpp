/*
 * A coroutine started in Start keeps assigning random forces, and Update tilts the object against
 * whichever force is current. The two share only the force component.
 */
#include "game/controls/character_gravity_physics_example.h"

#include "engine/core/random.h"
#include "engine/physics/constant_force.h"
#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

bool CharacterGravityPhysicsExample::IgnoreGravity() const {
  // The zero entry in the default directions ends up here, so the object keeps its present tilt
  // until another pick.
  return !force || force->force().magnitude() < 1e-5f;
}

void CharacterGravityPhysicsExample::Start() {
  force = GetComponent<ConstantForce>();
  if (!force) Log::Error("CharacterGravityPhysicsExample {}: no ConstantForce on its object", name());
  StartCoroutine(PickDirections());
}

Routine CharacterGravityPhysicsExample::PickDirections() {
  // Picking comes before waiting, so the first force does not wait out a period. An empty list
  // leaves the force as it is.
  while (true) {
    if (force && !GDirections.empty())
      force->SetForce(GDirections[static_cast<size_t>(Random::Range(0, static_cast<int>(GDirections.size())))]);
    // A period of zero or less picks once a frame rather than spinning within one.
    if (GUpdatePeriod > 0)
      co_await WaitForSeconds(GUpdatePeriod);
    else
      co_await NextFrame{};
  }
}

void CharacterGravityPhysicsExample::Update() {
  if (IgnoreGravity()) return;
  Transform* t = transform();
  // Up heads opposite to the force. The share is per frame, not per second, so a higher frame rate
  // tilts faster.
  t->SetUp(Vector3::Slerp(t->up(), -force->force(), SlerpPower));
}

void CharacterGravityPhysicsExample::Reflect(TypeBuilder<CharacterGravityPhysicsExample>& t) {
  using C = CharacterGravityPhysicsExample;
  t.Field("GUpdatePeriod", &C::GUpdatePeriod)
      .Field("force", &C::force)
      .Field("SlerpPower", &C::SlerpPower)
      .Field("GDirections", &C::GDirections);
}

}  // namespace game
