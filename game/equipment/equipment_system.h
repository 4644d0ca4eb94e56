#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The item system's facade. Only its single-instance claim is built; the rest is not built yet.
class EquipmentSystem : public engine::MonoBehaviour {
 public:
  static inline engine::Ref<EquipmentSystem> Instance;
  static inline engine::Event<> onLoadMainAssets;

  void Awake() override;
  void OnDestroy() override;

  void onInit() { NotBuilt("EquipmentSystem::onInit"); }
  void LoadLevel() { NotBuilt("EquipmentSystem::LoadLevel"); }
  void LoadPickUpItems() { NotBuilt("EquipmentSystem::LoadPickUpItems"); }
  void UnloadLevel() { NotBuilt("EquipmentSystem::UnloadLevel"); }
};

/// The scene registry. Only its single-instance claim is built; the rest is not built yet.
class EnvObjectManager : public engine::MonoBehaviour {
 public:
  static inline engine::Ref<EnvObjectManager> Instance;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
