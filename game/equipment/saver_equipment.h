#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "game/equipment/eq_pass_serializable.h"
#include "game/equipment/scene_names.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;
class LoaderEquipment;

/// One stored item entry.
struct EquipmentPassSer {
  int equipmentType = 0;
  std::string id;
  SceneNames scene = SceneNames::Level1;
  bool isPlayerOwn = false;
  EqPassSerializable eqSer;
  /// In memory: the live item the entry stands for; its state is what a write stores.
  std::shared_ptr<EquipmentPassport> item;

  static void Reflect(engine::TypeBuilder<EquipmentPassSer>& t);
};

/// A stored set of item entries.
struct EquipPassStruct {
  std::vector<EquipmentPassSer> objects;
  static void Reflect(engine::TypeBuilder<EquipPassStruct>& t);
};

/// The stored text of an entry set (pos and rot as {x, y, z} objects).
std::string ItemsToJson(const EquipPassStruct& items);
/// Reads a stored entry set; false (with `error`) when the text is malformed.
bool ItemsFromJson(std::string_view text, EquipPassStruct& out, std::string* error = nullptr);

/// Keeps one entry per item id and writes the player's own items into the player record.
class SaverEquipment : public engine::Behaviour {
 public:
  bool saveFromContainerTree = false;
  /// Raised at the start of every full save.
  static inline engine::Event<> saveStructure;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { saveStructure.Clear(); }

  void OnStart();
  /// Upserts the item's entry. Ownership follows the tree: under the player's person means owned.
  void EquipmentChanged(const std::shared_ptr<EquipmentPassport>& pass, bool saveStructure, bool isPlayerOwn);
  void DeleteItem(const std::shared_ptr<EquipmentPassport>& pass);
  /// Rewrites the player record's PlayersData with every owned entry.
  void SaveStruct();
  /// The full save of the scene tree and the player's tree.
  void SaveEquipmentFromScene();
  void SaveTreeElement(engine::Transform* child, engine::Transform* parent, bool isPlayerOwn);
  void RecursiveSaveTree(engine::Transform* parent, bool isPlayerOwn);
  void SetID(engine::Transform* obj);

  bool HasEntry(const std::string& id) const;
  const EquipPassStruct& entries() const { return structure; }
  /// Whether the item's virtual object stands under the player's person (or is it).
  static bool IsPlayerOwned(const EquipmentPassport& pass);

 private:
  void RefreshOwnership();

  engine::Ref<LoaderEquipment> _controller;
  std::vector<std::pair<engine::Ref<engine::GameObject>, bool>> GOequipOnSceneFlag;
  std::vector<std::string> saveID;
  EquipPassStruct structure;
};

}  // namespace game
