/*
 * Describes to the reflection system which fields of the navigation components and their build
 * settings are stored, and under which names. The Reflect members list private fields of the two
 * components, and RegisterNavTypes enters the types in the registry.
 */
#include "engine/nav/nav_registry.h"

#include <mutex>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// Fields are stored under the names of their accessors. Runtime state (the route, isStopped,
// updatePosition and updateRotation) is not stored.

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
  t.Field("speed", &NavMeshAgent::speed_)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
      .Field("acceleration", &NavMeshAgent::acceleration_)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
      .Field("autoBraking", &NavMeshAgent::autoBraking_)
      .Field("radius", &NavMeshAgent::radius_)
      .Field("height", &NavMeshAgent::height_)
      .Field("baseOffset", &NavMeshAgent::baseOffset_)
      .Field("areaMask", &NavMeshAgent::areaMask_);
}

// The baked data, its instance and the waiting state are left out because BuildNavMesh produces
// them afresh at run time.
void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
  t.Field("buildSettings", &NavMeshSurface::settings_).Field("layerMask", &NavMeshSurface::layerMask_);
}

void RegisterNavTypes() {
  // Later calls return without registering again, and a call made on another thread meanwhile
  // waits until the first has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    // This plain struct has no Reflect member, so its field list is passed in as a lambda.
    TypeRegistry::Register<NavMeshBuildSettings>("NavMeshBuildSettings", [](TypeBuilder<NavMeshBuildSettings>& t) {
      using S = NavMeshBuildSettings;
      // Covers all members of the struct; a new setting has to be added here to be stored. Ranges
      // are not checked at this point but when baking, where Build refuses an area of 16 and
      // clamps maxVertsPerPoly.
      t.Field("agentRadius", &S::agentRadius)
          .Field("agentHeight", &S::agentHeight)
          .Field("agentClimb", &S::agentClimb)
          .Field("agentSlope", &S::agentSlope)
          .Field("cellSize", &S::cellSize)
          .Field("cellHeight", &S::cellHeight)
          .Field("minRegionArea", &S::minRegionArea)
          .Field("mergeRegionArea", &S::mergeRegionArea)
          .Field("edgeMaxLength", &S::edgeMaxLength)
          .Field("edgeMaxError", &S::edgeMaxError)
          .Field("maxVertsPerPoly", &S::maxVertsPerPoly)
          .Field("detailSampleDistance", &S::detailSampleDistance)
          .Field("detailSampleMaxError", &S::detailSampleMaxError)
          .Field("area", &S::area);
    });
    TypeRegistry::Register<NavMeshAgent>("NavMeshAgent");
    TypeRegistry::Register<NavMeshSurface>("NavMeshSurface");
  });
}

}  // namespace engine
