#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

/// Keeps one entry per item id and writes the player's own items into the player record. Each
/// entry's stored text is kept and made again only when the entry or its item's state differs
/// from what the text was made from, so a write costs a comparison per owned item, not an encode.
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
  /// The stored text of one entry and the state it was made from.
  struct EntryText {
    EquipmentPassSer encoded;
    /// The entry as ItemsToJson writes it.
    std::string json;
    /// `json` as the characters of a JSON string (escaped, without the quotes).
    std::string quoted;
    bool made = false;
  };

  void RefreshOwnership();
  EquipmentPassSer* Find(const std::string& id);
  /// The entry's text, made again if the entry or its item's live state changed since.
  const EntryText& TextOf(size_t index);

  engine::Ref<LoaderEquipment> _controller;
  std::vector<std::pair<engine::Ref<engine::GameObject>, bool>> GOequipOnSceneFlag;
  /// Ids given out by the current full save.
  std::unordered_set<std::string> saveID;
  EquipPassStruct structure;
  /// Position of each entry in structure.objects by id.
  std::unordered_map<std::string, size_t> byId;
  /// One per entry, in the order of structure.objects.
  std::vector<EntryText> texts;
  /// The owned entries' text and its quoted form, kept so a large tree reuses their memory.
  std::string ownedText, ownedQuoted;
};

}  // namespace game
