#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "game/equipment/equipment_enums.h"

namespace game {

class EquipmentPassport;

/// Operations on live items: the player's containers, moves, stacks, removal and target search.
class EquipmentControllerExtensions : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;
  using PassportList = std::vector<PassportPtr>;

  /// Largest amount a stack may reach.
  static constexpr int kStackLimit = 20;

  static inline engine::Event<PassportPtr> onEquipmentChange;
  static inline engine::Event<PassportPtr> onEquipmentDestroyNetwork;
  static inline engine::Event<> onEquipmentDestroy;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onEquipmentChange.Clear();
    onEquipmentDestroyNetwork.Clear();
    onEquipmentDestroy.Clear();
  }

  PassportList GetEquipmentsFromContainer(const PassportPtr& passport);
  PassportPtr GetEquipmentByType(EquipmentType type) const;
  PassportPtr GetEquipmentFromResByType(EquipmentType type) const { return GetEquipmentByType(type); }
  PassportPtr GetEquipmentFromSceneById(const std::string& parentStr) const;
  PassportList GetAllPlayerEquipments();
  int CheckPlayerFreeSpace() const;
  int GetContainerAvailCapacity(const PassportPtr& passport) const;
  int GetItemCount(EquipmentType equipmentType);
  void LockEquipment(const PassportPtr& passport, bool isLocked);
  bool ChangeParent(const PassportPtr& passport, const PassportPtr& destParent, bool showNotEnoughMessage);
  void DestroyItem(const PassportPtr& pass);
  /// Tops up a stack or makes a new item in the pocket or backpack; the given record is not changed.
  PassportPtr CraftOrCreateEquipment(const PassportPtr& _equipmentPassport);
  PassportPtr GetDestCombineItem(const PassportPtr& _equipmentPassport);
  void DecreaseItem(int count, EquipmentType eqType, const PassportPtr& pass);
  void ChangeItemPosition(const PassportPtr& pass, engine::Vector3 position);
  void PickUpEquipment(const PassportPtr& pass);
  /// Whether PickUpEquipment would find a stack to merge into or a free slot for `pass`
  /// (a shop or prize checks it before charging or awarding).
  bool CanPickUpEquipment(const PassportPtr& pass);
  engine::Transform* FindTarget(const PassportPtr& pass, bool findAlly);
  std::vector<engine::Transform*> FindAllTargets(const PassportPtr& pass, bool findAlly);

 private:
  void ShowTip(const char* key);
  /// The pocket's, else the backpack's first item of `pass`'s type that can take its amount.
  PassportPtr FindPickUpStack(const PassportPtr& pass);
};

}  // namespace game
