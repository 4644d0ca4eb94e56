#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Bakes a navigation mesh from the static colliders of its scene (see NavMeshSources) and adds it to the
/// world's navigation mesh, where agents find it.
///
/// When it builds: placed in a scene file, once the scene has finished loading (SceneManager::sceneLoaded),
/// so every collider of the scene is in and agents have the mesh by their Start; added from code, in its own
/// Start, or at once through BuildNavMesh. Enabled again after its Start, it builds at once. Disabling or
/// destroying it (unloading its scene does) takes its mesh out. Each surface adds a mesh of its own, so
/// surfaces of scenes loaded side by side coexist (a route stays on the mesh it starts on).
class NavMeshSurface : public Behaviour {
 public:
  NavMeshSurface() = default;
  ~NavMeshSurface() override;

  /// Agent size, slope, step and voxel grid the mesh is baked with.
  const NavMeshBuildSettings& buildSettings() const { return settings_; }
  void SetBuildSettings(const NavMeshBuildSettings& s) { settings_ = s; }
  /// Layers whose colliders count as walkable geometry or obstacles (all by default).
  int layerMask() const { return layerMask_; }
  void SetLayerMask(int mask) { layerMask_ = mask; }

  /// The baked data; null before the first build or when the last one gave nothing.
  std::shared_ptr<const NavMeshData> navMeshData() const { return data_; }
  /// The data's place in the world's navigation mesh (invalid while there is none).
  NavMeshDataInstance navMeshDataInstance() const { return instance_; }
  /// Whether it waits for its scene to finish loading (or its Start) before building.
  bool waiting() const { return waiting_; }

  /// Bakes the scene's static colliders now and replaces its mesh with the result. False, with one logged
  /// line naming the surface and its scene, when there is nothing to build from or the bake fails.
  bool BuildNavMesh();
  /// Takes its mesh out of the world's navigation mesh.
  void RemoveData();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  /// Stored fields, for content (see nav_registry.h).
  static void Reflect(TypeBuilder<NavMeshSurface>& t);

 private:
  void StopWaiting();

  NavMeshBuildSettings settings_;
  int layerMask_ = -1;
  std::shared_ptr<const NavMeshData> data_;
  NavMeshDataInstance instance_;
  bool waiting_ = false;
  int loadedToken_ = 0;
};

}  // namespace engine
