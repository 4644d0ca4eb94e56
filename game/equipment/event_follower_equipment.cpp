/*
 * Listens to static item and health events while enabled and passes each item change on twice,
 * first through its own onEquipmentChange event and then to the saver. Creations and changes share
 * one handler and removals have their own. A health change is written into the player's record
 * first and then takes the route of an ordinary change. Without a saver the events are still
 * re-raised.
 */
#include "game/equipment/event_follower_equipment.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/player_survival_health.h"
#include "game/equipment/saver_equipment.h"
#include "game/play/player_health.h"

namespace game {

void EventFollowerEquipment::Awake() {
  if (!saverEquipment) saverEquipment = GetComponent<SaverEquipment>();
}

// The events are static and outlive this object, so each Add here needs its matching Remove in
// OnDisable.
void EventFollowerEquipment::OnEnable() {
  EquipmentControllerExtensions::onEquipmentChange.Add(this, &EventFollowerEquipment::onEquipmentChanged);
  LoaderEquipment::onEquipmentInit.Add(this, &EventFollowerEquipment::onEquipmentChanged);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Add(this, &EventFollowerEquipment::onEquipmentDestroy);
  PlayerHealth::onHealthChanged.Add(this, &EventFollowerEquipment::SaveHealth);
}

void EventFollowerEquipment::OnDisable() {
  EquipmentControllerExtensions::onEquipmentChange.Remove(this, &EventFollowerEquipment::onEquipmentChanged);
  LoaderEquipment::onEquipmentInit.Remove(this, &EventFollowerEquipment::onEquipmentChanged);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Remove(this, &EventFollowerEquipment::onEquipmentDestroy);
  PlayerHealth::onHealthChanged.Remove(this, &EventFollowerEquipment::SaveHealth);
}

// Also serves onEquipmentInit, which InstantiatePref raises only for items created with
// transferOverNetwork set.
void EventFollowerEquipment::onEquipmentChanged(std::shared_ptr<EquipmentPassport> pass) {
  onEquipmentChange.Invoke(pass);
  if (SaverEquipment* saver = saverEquipment.Get()) saver->EquipmentChanged(pass, true, false);
}

void EventFollowerEquipment::onEquipmentDestroy(std::shared_ptr<EquipmentPassport> pass) {
  onEquipmentChange.Invoke(pass);
  if (SaverEquipment* saver = saverEquipment.Get()) saver->DeleteItem(pass);
}

void EventFollowerEquipment::SaveHealth(std::shared_ptr<PlayerSurvivalHealth> playerSurvivalHealth,
                                        std::shared_ptr<EquipmentPassport> player) {
  // Without a health object there is nothing to do, whereas a null player skips only the item part
  // and the values are still stored.
  if (!playerSurvivalHealth) return;
  if (player) {
    // Values without a health entry leave the item's health as it was.
    for (const game::PlayerHealthVals& v : playerSurvivalHealth->playerHealthData.PlayerHealthVals)
      if (v.state == HealthStates::health && !v.values.empty()) {
        // The cast drops any fraction, so 72.9 would be stored as 72. The first usable health
        // entry decides and later ones are ignored.
        player->eqSer.healthAmount = static_cast<int>(v.values[0]);
        break;
      }
    // Runs even if no health entry was found, so the player's item is reported either way.
    onEquipmentChanged(player);
  }
  playerSurvivalHealth->SavePlayersParams();
}

void EventFollowerEquipment::Reflect(engine::TypeBuilder<EventFollowerEquipment>& t) {
  t.Field("saverEquipment", &EventFollowerEquipment::saverEquipment);
}

}  // namespace game
