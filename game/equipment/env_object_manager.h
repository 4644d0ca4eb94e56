#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/core/core.h"
#include "game/equipment/equipment_enums.h"

namespace game {

class EquipmentPassport;

/// The scene registry: every item with a virtual object, and by type those with a real object.
class EnvObjectManager : public engine::Behaviour {
 public:
  using PassportList = std::vector<std::shared_ptr<EquipmentPassport>>;

  /// Items that have a real object, by type; absent until first used or initialised.
  std::optional<std::map<EquipmentType, PassportList>> EnvObjects;
  /// Every record that got a virtual object, in creation order, each once. Change it only through
  /// AddPassport, RemovePassport and Clear, which keep the membership index in step.
  PassportList scenePassports;
  static inline engine::Ref<EnvObjectManager> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { Instance.Reset(); }
  float time = 0;

  void Awake() override;
  void OnDestroy() override;

  bool isInitialized() const { return EnvObjects.has_value(); }
  /// A new empty type table.
  void Initialize();
  void AddObject(const std::shared_ptr<EquipmentPassport>& pass);
  /// Forgets the item of the object's Equipment in both the type table and scenePassports.
  void RemoveObject(engine::GameObject* gO);
  /// Live real objects of a type whose items are not locked; none when the type has no list.
  std::optional<std::vector<engine::GameObject*>> GetObjectList(EquipmentType type) const;
  /// Appends a record unless it is already listed.
  void AddPassport(const std::shared_ptr<EquipmentPassport>& pass);
  /// Whether scenePassports lists the record.
  bool HasPassport(const EquipmentPassport* pass) const { return listed.count(pass) != 0; }
  /// Forgets a record in both scenePassports and the type table.
  void RemovePassport(const std::shared_ptr<EquipmentPassport>& pass);
  /// Empties the type table and scenePassports.
  void Clear();

 private:
  /// The records of scenePassports, for lookups without a search.
  std::unordered_set<const EquipmentPassport*> listed;
};

}  // namespace game
