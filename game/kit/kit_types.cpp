#include "game/kit/kit_types.h"

#include "engine/reflect/type_registry.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/kit/collision_data.h"
#include "game/kit/manager_simulation_physics.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/kit/rigidbody_interpolation_physics.h"
#include "game/kit/world_time_controller.h"

namespace game {

void RegisterKitTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<CharacterRagdollPhysics>("CharacterRagdollPhysics");
  TypeRegistry::Register<CharacterRagdollPhysicsBrackwend>("CharacterRagdollPhysicsBrackwend");
  RegisterBodyFragment();
  TypeRegistry::Register<CollisionData>("CollisionData", [](engine::TypeBuilder<CollisionData>& t) {
    t.Field("Point", &CollisionData::Point)
        .Field("Distance", &CollisionData::Distance)
        .Field("Normal", &CollisionData::Normal)
        .Field("OtherCollider", &CollisionData::OtherCollider);
  });
  TypeRegistry::Register<RagdollDismembermentVisual>("RagdollDismembermentVisual");
  TypeRegistry::Register<ManagerSimulationPhysics>("ManagerSimulationPhysics");
  TypeRegistry::Register<RigidbodyInterpolationPhysics>("RigidbodyInterpolationPhysics");
  TypeRegistry::Register<WorldTimeController>("WorldTimeController");
}

}  // namespace game
