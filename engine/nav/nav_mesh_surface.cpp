#include "engine/nav/nav_mesh_surface.h"

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_sources.h"
#include "engine/nav/nav_system.h"

namespace engine {

using nav_detail::NavSystem;

NavMeshSurface::~NavMeshSurface() {
  if (waiting_) StopWaiting();
}

void NavMeshSurface::OnEnable() {
  if (started()) {
    BuildNavMesh();
    return;
  }
  // Enabled while its scene loads: later objects of the scene are not active yet, so wait for the load
  // to finish (or for Start, when no load is under way).
  waiting_ = true;
  NavSystem::Of().AddWaiting(this);
  loadedToken_ = SceneManager::sceneLoaded().AddListener(
      [this](Scene scene, LoadSceneMode) {
        if (waiting_ && scene == gameObject()->scene()) BuildNavMesh();
      },
      this);
}

void NavMeshSurface::Start() {
  if (waiting_) BuildNavMesh();
}

void NavMeshSurface::OnDisable() {
  if (waiting_) {
    StopWaiting();
    NavSystem::Of().ServePendingRequests();  // nothing is coming from here: agents waiting on it learn now
  }
  RemoveData();
}

void NavMeshSurface::StopWaiting() {
  waiting_ = false;
  SceneManager::sceneLoaded().RemoveListener(loadedToken_);
  loadedToken_ = 0;
  if (auto* sys = World::Current().FindModule<NavSystem>()) sys->RemoveWaiting(this);
}

void NavMeshSurface::RemoveData() {
  if (instance_.id != 0) NavMesh::RemoveNavMeshData(instance_);
  instance_ = {};
  data_.reset();
}

bool NavMeshSurface::BuildNavMesh() {
  if (waiting_) StopWaiting();
  RemoveData();
  const Scene scene = gameObject()->scene();
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  for (Collider* c : NavMeshSources::StaticColliders(scene, layerMask_))
    NavMeshSources::AppendTriangles(*c, vertices, indices);
  bool built = false;
  if (indices.empty()) {
    Log::Error("NavMeshSurface '{}' in scene '{}': no static colliders on its layers, so no navigation mesh",
               name(), scene.name());
  } else if (auto data = NavMeshBuilder::Build(vertices, indices, settings_)) {
    data_ = data;
    instance_ = NavMesh::AddNavMeshData(std::move(data));
    built = instance_.id != 0;
  } else {
    Log::Error("NavMeshSurface '{}' in scene '{}': the navigation mesh could not be built", name(), scene.name());
  }
  if (!built) data_.reset();
  NavSystem::Of().ServePendingRequests();
  return built;
}

}  // namespace engine
