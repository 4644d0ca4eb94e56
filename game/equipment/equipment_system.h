#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/pick_up_loader.h"
#include "game/equipment/saver_equipment.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;

/// The item system's facade: loader, inventory operations, saver, pick-ups and the player's
/// structural items; runs the item side of every level load and unload.
class EquipmentSystem : public engine::Behaviour {
 public:
  std::shared_ptr<EquipmentPassport> person;
  std::shared_ptr<EquipmentPassport> pocket;
  std::shared_ptr<EquipmentPassport> backpack;
  std::shared_ptr<EquipmentPassport> scene;
  engine::Ref<EquipmentControllerExtensions> equipmentControllerExt;
  engine::Ref<game::LoaderEquipment> loaderEquipment;
  engine::Ref<game::SaverEquipment> saverEquipment;
  engine::Ref<engine::Transform> PickUpContainer;
  engine::Ref<game::PickUpLoader> PickUpLoader;
  static inline engine::Event<> onLoadMainAssets;
  static inline engine::Event<> onLoadAdditionalAssets;
  bool isLoadFromRes = true;
  static inline engine::Ref<EquipmentSystem> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onLoadMainAssets.Clear();
    onLoadAdditionalAssets.Clear();
    Instance.Reset();
  }

  void Awake() override;
  void OnDestroy() override;

  /// Start-up: the catalogue, the registry and the saver.
  void onInit();
  /// Item side of a sandbox level load: the player's stored tree and the level's items.
  void LoadLevel();
  /// Item side of every other level load: a fresh person with an empty pocket.
  void LoadPickUpItems();
  /// Item side of a level tear-down: the player's real objects go, everything is saved.
  void UnloadLevel();

  static void Reflect(engine::TypeBuilder<EquipmentSystem>& t);

 private:
  /// Parts on this object that the content left unset.
  void FindParts();
  engine::Routine WaitForCatalogue();
  void LoadLevelNow();
  void TakePlayerItems();
};

}  // namespace game
