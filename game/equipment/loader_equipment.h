#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "game/equipment/equipment_enums.h"

namespace game {

class EquipmentPassport;
class PickUpLoader;

/// Turns item records into live items: the catalogue, the level's containers, spawning, the
/// re-creation of stored trees and the tear-down.
class LoaderEquipment : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;
  using PassportList = std::vector<PassportPtr>;

  /// The catalogue, in load order.
  PassportList eqRes;
  /// Live records of the current level load: restored and structural ones.
  PassportList eqScene;
  engine::Ref<engine::GameObject> virtualContainer;
  /// Virtual object of the level's Scene item; parent of every item placed in the level.
  engine::Ref<engine::GameObject> sceneContainer;
  engine::Ref<engine::GameObject> goContainer;
  engine::Ref<engine::GameObject> netPersContainer;
  /// Raised for every item created with the placed flag.
  static inline engine::Event<PassportPtr> onEquipmentInit;
  /// Raised when a placed NPC-category item gets its real object.
  static inline engine::Event<PassportPtr> onEquipmentGoInit;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onEquipmentInit.Clear();
    onEquipmentGoInit.Clear();
  }
  float time = 0;
  /// The level's Scene item.
  PassportPtr scene;
  bool isLoaded1 = false;
  bool isLoaded2 = false;

  void LoadFromResources();
  void LoadEquipment(const std::string& lable);
  void CreateContainers();
  PassportPtr LoadOrCreateEquip(EquipmentType type);
  PassportList GetPersonEquipment();
  /// Depth-first walk of the stored children of `parent` in `range`; a parent cycle ends the walk.
  PassportList LoadObjects(const PassportPtr& parent, bool instatiateGO, const PassportList& range,
                           bool transferOverNetwork);
  /// The spawn entry: a clone of `pass` with a fresh id becomes a live item.
  engine::GameObject* CreateEquipment(const PassportPtr& pass, bool isActive, engine::Transform* parent,
                                      bool transferOverNetwork);
  engine::GameObject* CreateEquipmentByType(EquipmentType equipmentType, bool isActive, engine::Transform* parent,
                                            bool transferOverNetwork);
  engine::GameObject* InstantiatePref(const PassportPtr& eq, engine::Transform* parent, bool transferOverNetwork);
  bool doNeedToCreatePrefab(const PassportPtr& eq) const;
  /// Makes the item's real object; a failure is logged and leaves the item without one.
  void CreateRealGameObject(const PassportPtr& eq, bool transferOverNetwork);
  void UnLoadEquipment();

  /// The stored entries of the player record as live records.
  PassportList LoadSavedEquipment();
  void LoadMainPassFromSave();
  void LoadAdditionalPassFromSave();

  /// Keys under which an unreadable stored item text is kept aside.
  static constexpr const char* kPlayersDataBackupKey = "PLAYERS_DATA_BACKUP";
  static constexpr const char* kLevelDataBackupKey = "LEVEL_DATA_BACKUP_";
  /// Keys under which stored entries that cannot be restored are kept (an entry set, each entry once).
  static constexpr const char* kPlayersDataDroppedKey = "PLAYERS_DATA_DROPPED_BACKUP";
  static constexpr const char* kLevelDataDroppedKey = "LEVEL_DATA_DROPPED_BACKUP_";

 private:
  void CollectChildren(const PassportPtr& parent, bool instatiateGO, const PassportList& range,
                       bool transferOverNetwork, PassportList& out, std::vector<const EquipmentPassport*>& path);
  /// A random id that no live or stored item of this run carries.
  std::string NewUniqueId() const;
  PickUpLoader* pickUpLoader() const;
  /// Gives the restored strays (of the player's or of the level's text) `parentId` as their parent;
  /// true when there were any.
  bool AdoptStrays(bool owned, const std::string& parentId);

  engine::Ref<engine::GameObject> virtualPref;
  /// Restored records whose stored parent is missing, with whether they are the player's; they go to
  /// the pocket or the scene once those are known.
  std::vector<std::pair<PassportPtr, bool>> strays;
};

}  // namespace game
