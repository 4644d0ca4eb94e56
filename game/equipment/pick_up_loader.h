#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "game/equipment/pick_up_creator.h"

namespace game {

class LoaderEquipment;
class EquipmentPassport;

/// Turns a level's pick-ups into items, remembers in the player record which scenes had theirs
/// created, and lets a stored item take its pick-up object over as its real object.
class PickUpLoader : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// Pick-up objects found in the current level.
  std::vector<engine::Ref<engine::GameObject>> prefabsThings;

  void Init(engine::Transform* _scene, LoaderEquipment* loaderEquipment);
  /// Finds the level's pick-ups; creates them on the scene's first listing, else hides them.
  void LoadPickUpItems();
  /// Lists the current scene and creates every found pick-up.
  void CreatePickUpItems();
  /// Re-creates the stored items placed in this level under the scene container.
  void LoadSceneItems();
  void UnloadItems();
  /// Makes the pick-up object the real object of the item whose virtual object is given.
  void CreatePickUpObjSecondTime(PickUpCreator* pickuper, engine::GameObject* mainPassVirtual);
  /// Stores the level's pick-up items (and what they hold) as the level's data in the player record,
  /// so the ones the player left are there on the next visit.
  void SaveSceneItems();
  /// While on (a sandbox level is loaded), every item change and removal stores the level's pick-ups
  /// again, so a kill of the process neither loses nor repeats one.
  void KeepSceneItems(bool on) { keepSceneItems = on; }
  bool keepsSceneItems() const { return keepSceneItems; }

  void OnEnable() override;
  void OnDisable() override;

  /// Random scattering of the records of "Passports/<equipFolder>": the Scene item, then up to
  /// `maxItem` items a record (one for stones and gold). No game code calls it.
  std::vector<PassportPtr> LoadPassItems(const std::string& equipFolder, int maxItem);
  /// A clone of `pass` with a new id at a random spot of the scatter area; no objects are made.
  PassportPtr CreateItem(const PassportPtr& pass);
  /// Destroys every item under the scene container and empties the registry's type table.
  void ClearScene();

  const std::vector<engine::Ref<PickUpCreator>>& creators() const { return allPickupObj; }

 private:
  void OnItemChanged(PassportPtr pass);
  /// Whether the pick-up became an item.
  bool InitPickUpObj(PickUpCreator* creator);
  engine::Routine InitAtEndOfFrame(engine::Ref<engine::GameObject> obj, PassportPtr item);

  std::vector<engine::Ref<PickUpCreator>> allPickupObj;
  std::vector<PassportPtr> eqRes;
  engine::Ref<engine::Transform> scene;
  engine::Ref<LoaderEquipment> _loaderEquipment;
  /// Scatter area of CreateItem: x from x to w, z from y to z.
  engine::Vector4 coords{-24, 8, 30, 34};
  bool keepSceneItems = false;
};

}  // namespace game
