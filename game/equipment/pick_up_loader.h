#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class LoaderEquipment;
class EquipmentPassport;

/// A pick-up placed in a level by its author. Not built yet.
class PickUpCreator : public engine::Behaviour {
 public:
  std::shared_ptr<EquipmentPassport> mainPass;
  void Init() { NotBuilt("PickUpCreator::Init"); }
};

/// Turns a level's pick-ups into items. Only the re-creation of stored level items and the
/// unload are built; finding and creating pick-ups is not built yet.
class PickUpLoader : public engine::Behaviour {
 public:
  /// Pick-up objects found in the current level.
  std::vector<engine::Ref<engine::GameObject>> prefabsThings;

  void Init(engine::Transform* _scene, LoaderEquipment* loaderEquipment) {
    scene = _scene;
    _loaderEquipment = loaderEquipment;
  }
  void LoadPickUpItems() { NotBuilt("PickUpLoader::LoadPickUpItems"); }
  void CreatePickUpItems() { NotBuilt("PickUpLoader::CreatePickUpItems"); }
  /// Re-creates the stored items placed in this level under the scene container.
  void LoadSceneItems();
  void UnloadItems() {
    allPickupObj.clear();
    prefabsThings.clear();
  }
  void CreatePickUpObjSecondTime(PickUpCreator* pickuper, engine::GameObject* mainPassVirtual) {
    (void)pickuper;
    (void)mainPassVirtual;
    NotBuilt("PickUpLoader::CreatePickUpObjSecondTime");
  }

 private:
  std::vector<engine::Ref<PickUpCreator>> allPickupObj;
  engine::Ref<engine::Transform> scene;
  engine::Ref<LoaderEquipment> _loaderEquipment;
};

}  // namespace game
