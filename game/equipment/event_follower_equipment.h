#pragma once

#include <memory>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;
class PlayerSurvivalHealth;
class SaverEquipment;

/// Relays item changes, creations and removals to the saver and re-raises them for the views.
class EventFollowerEquipment : public engine::Behaviour {
 public:
  static inline engine::Event<std::shared_ptr<EquipmentPassport>> onEquipmentChange;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onEquipmentChange.Clear(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void onEquipmentChanged(std::shared_ptr<EquipmentPassport> pass);
  void onEquipmentDestroy(std::shared_ptr<EquipmentPassport> pass);
  /// Copies the health value into the player's item, reports the change and stores the values.
  void SaveHealth(std::shared_ptr<PlayerSurvivalHealth> playerSurvivalHealth, std::shared_ptr<EquipmentPassport> player);

  static void Reflect(engine::TypeBuilder<EventFollowerEquipment>& t);

 private:
  engine::Ref<SaverEquipment> saverEquipment;
};

}  // namespace game
