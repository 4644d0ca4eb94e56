/*
 * Returns the process to a known start by handing the work out: the engine clears its own state,
 * then each listed game class clears its statics through its own ResetStatics, and the record of
 * not-built calls is emptied at the end. Nothing is kept here and no result is read. A class that
 * gains static state has to be added to the list, or its flags, refs and listeners carry over into
 * the next scene or test.
 */
#include "game/boot/game_state.h"

#include "engine/process/process_state.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/equipment/saver_equipment.h"
#include "game/equipment/scene_loader.h"
#include "game/kit/manager_simulation_physics.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/npc_toilet.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/play/player_controller.h"
#include "game/play/player_health.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/not_built.h"
#include "game/services/sound_manager.h"
#include "game/ui/bottom_inventory.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/gold_manager.h"
#include "game/services/popup_base.h"
#include "game/ui/inventory_view.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"
#include "game/ui/victory_view.h"

namespace game {

void ResetGameState() {
  // The engine goes first, so whatever the game resets below read from it is already back at its
  // start-up values.
  engine::ResetProcessState();
  // Every class with static state the game keeps between scenes, one line each.
  GameManager::ResetStatics();
  IPlatformSDK::ResetStatics();
  PlatformSDK::ResetStatics();
  PlayerInfo::ResetStatics();
  EquipmentSystem::ResetStatics();
  LoaderEquipment::ResetStatics();
  SaverEquipment::ResetStatics();
  EquipmentControllerExtensions::ResetStatics();
  EventFollowerEquipment::ResetStatics();
  SceneLoader::ResetStatics();
  EnvObjectManager::ResetStatics();
  LocalizationManager::ResetStatics();
  AdsManager::ResetStatics();
  SoundManager::ResetStatics();
  FAnalytics::ResetStatics();
  PopupManager::ResetStatics();
  ManagerSimulationPhysics::ResetStatics();
  NPCController::ResetStatics();
  NPCToilet::ResetStatics();
  UICanvasControllerInp::ResetStatics();
  NPCThirdPersonController::ResetStatics();
  PlayerController::ResetStatics();
  PlayerHealth::ResetStatics();
  UIView::ResetStatics();
  InventoryView::ResetStatics();
  BottomInventory::ResetStatics();
  BottomInventoryItemUI::ResetStatics();
  UI_Controller::ResetStatics();
  VictoryView::ResetStatics();
  GoldManager::ResetStatics();
  // This is a free function rather than a class's statics. Running last, it also drops any call
  // recorded while the resets above were running, so the record starts empty.
  ClearNotBuiltCalls();
}

}  // namespace game
