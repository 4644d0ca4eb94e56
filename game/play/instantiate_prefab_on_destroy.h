#pragma once

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// Spawns a template where its object stood when that object is destroyed during play; a scene unload
/// or the application quitting spawns nothing.
class InstantiatePrefabOnDestroy : public engine::Behaviour {
 public:
  engine::AssetRef<engine::Template> prefabToInstantiate;
  /// Declared for content; nothing reads it.
  engine::Ref<engine::Transform> parentTransform;
  /// Set before the first frame, cleared when the application quits.
  bool isGameRunning = false;

  void Start() override { isGameRunning = true; }
  void OnApplicationQuit() override { isGameRunning = false; }
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<InstantiatePrefabOnDestroy>& t);
};

}  // namespace game
