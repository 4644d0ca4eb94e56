/*
 * Reacts to item, view and button events by switching HUD objects, toggling the fight and opening
 * views through the registry. Update stays idle until Init has run; from then on it brings up the
 * victory panel on a timer, unless a view is open or the hub's level2 is playing. Item
 * notifications recount the living creatures to decide whether the fight button is shown. Fight
 * flips the hub's isFightOn flag and passes the change on to the creatures in the scene.
 */
#include "game/ui/ui_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/npc_controller.h"
#include "game/ui/ui_view.h"

namespace game {

using namespace engine;

namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}

// An entry counts only while its scene object exists, which lets Fight use gO without a null test
// of its own.
bool IsNpcEntry(const std::shared_ptr<EquipmentPassport>& p) {
  return p && p->equipmentCategory == EquipmentCategory::NPC && p->gO.Get();
}

}  // namespace

void UI_Controller::OnEnable() {
  EventFollowerEquipment::onEquipmentChange.Add(this, &UI_Controller::OnEquipmentChange);
  NPCController::isUnderControl.Add(this, &UI_Controller::IsUnderControl);
  UIView::onSimpleViewOpened.Add(this, &UI_Controller::OnSimpleViewOpened);
}

void UI_Controller::OnDisable() {
  EventFollowerEquipment::onEquipmentChange.Remove(this, &UI_Controller::OnEquipmentChange);
  NPCController::isUnderControl.Remove(this, &UI_Controller::IsUnderControl);
  UIView::onSimpleViewOpened.Remove(this, &UI_Controller::OnSimpleViewOpened);
}

void UI_Controller::Init() {
  if (GameManager* hub = GameManager::Instance.Get()) _uiView = hub->UiView;
  isInit = true;
  // The pause is counted from Init, so an Init at time 10 holds the first panel back until after
  // 55.
  victoryLastShowTime = Time::time() + kVictoryPause;
}

void UI_Controller::Update() {
  // Checks fall on frames divisible by 300, about every 5 seconds at 60 frames a second, so the
  // panel can appear a little later than its due time.
  if (!isInit || Time::frameCount() % kVictoryCheckFrames != 0 || !canShowView) return;
  if (Time::time() <= victoryLastShowTime) return;
  // The crystal stage tells its own victory.
  if (GameManager* hub = GameManager::Instance.Get(); hub && hub->level2 && hub->level2->isPlaying) return;
  // Set before the show and even when there is no registry, so a failed show waits a full pause
  // rather than trying again at the next check. The returns above leave the time alone, so a panel
  // held back by a playing stage comes at the first check after it ends.
  victoryLastShowTime = Time::time() + kVictoryPause;
  if (UIView* v = _uiView.Get()) v->ShowView(EquipViewTypes::Victory);
}

void UI_Controller::OnSimpleViewOpened(bool isOpened) { canShowView = !isOpened; }

void UI_Controller::IsUnderControl(bool does) { (void)does; }

void UI_Controller::OnEquipmentChange(std::shared_ptr<EquipmentPassport> pass) {
  (void)pass;
  if (SceneLoader* loader = SceneLoader::Instance.Get(); loader && loader->currScene == SceneNames::Level2) return;
  // This counts notifications, not objects: the first gives 1 and keeps the clean button hidden,
  // the second shows it. Those arriving on Level2 have already returned and are not counted.
  ++objCnt;
  SetActive(cleanBtn, objCnt > 1);
  int living = 0;
  if (EnvObjectManager* registry = EnvObjectManager::Instance.Get())
    for (const auto& p : registry->scenePassports)
      if (IsNpcEntry(p) && !p->eqSer.isDead) ++living;
  // Recounted from the registry on each notification, so the button goes away again once fewer
  // than two creatures are alive.
  SetActive(btnFight, living >= 2);
}

void UI_Controller::Fight() {
  GameManager* hub = GameManager::Instance.Get();
  if (PlatformSDK* sdk = PlatformSDK::Instance.Get(); sdk && sdk->PlayerInfo)
    sdk->PlayerInfo->SetIsHelpArmFightPressed(true);
  if (ArmHelp* arm = _armHelp.Get()) arm->StopHandAnimation();
  // The new state is worked out once and stored in the hub only after the loop, so code called
  // from the loop still reads the old flag there. Without a hub there is nothing to flip and each
  // press means on.
  const bool fightOn = hub ? !hub->isFightOn : true;
  NPCController* controlled = hub ? hub->controlledNPC.Get() : nullptr;
  if (EnvObjectManager* registry = EnvObjectManager::Instance.Get()) {
    // A copy: switching a brain may change the registry.
    const auto entries = registry->scenePassports;
    for (const auto& p : entries) {
      if (!IsNpcEntry(p)) continue;
      GameObject* go = p->gO.Get();
      if (NPCController* npc = go->GetComponent<NPCController>()) {
        // The creature under control is passed over and keeps its status. With no hub, controlled
        // is null and nobody is passed over.
        if (npc != controlled) npc->SetEnemyStatus(fightOn);
      } else if (IEqInit* creature = go->GetComponent<IEqInit>()) {
        // This overload takes no state, so these creatures get the same call whether the fight is
        // being switched on or off.
        creature->SetEnemyStatus();
      }
    }
  }
  if (hub) hub->isFightOn = fightOn;
  SetActive(fightPause, fightOn);
  SetActive(fightPlay, !fightOn);
}

void UI_Controller::EnableInterfaces(bool enable) {
  SetActive(cleanBtn, enable);
  SetActive(btnFight, enable);
  SetActive(closeBtn, enable);
}

void UI_Controller::ShowInventory() {
  UIView* v = _uiView.Get();
  if (!v) return;
  if (v->Find(v->currentView))
    v->HideView(EquipViewTypes::Inventory);
  else
    v->ShowView(EquipViewTypes::Inventory);
}

void UI_Controller::ShowShop(bool show) {
  if (UIView* v = _uiView.Get()) show ? v->ShowView(EquipViewTypes::Shop) : v->HideView(EquipViewTypes::Shop);
}

void UI_Controller::ShowVictory() {
  if (UIView* v = _uiView.Get()) v->ShowView(EquipViewTypes::Victory);
}

void UI_Controller::HideSpin() {
  // Taken from the hub again, so the spin can be closed even before Init has filled _uiView.
  if (GameManager* hub = GameManager::Instance.Get()) _uiView = hub->UiView;
  if (UIView* v = _uiView.Get()) v->HideView(EquipViewTypes::LuckySpin);
}

void UI_Controller::Reflect(TypeBuilder<UI_Controller>& t) {
  using U = UI_Controller;
  t.Field("scale", &U::scale)
      .Field("rotateBtn", &U::rotateBtn)
      .Field("cleanBtn", &U::cleanBtn)
      .Field("fightPlay", &U::fightPlay)
      .Field("fightPause", &U::fightPause)
      .Field("closeBtn", &U::closeBtn)
      .Field("btnFight", &U::btnFight)
      .Field("_armHelp", &U::_armHelp)
      .Method("Fight", &U::Fight)
      .Method("ShowInventory", &U::ShowInventory)
      .Method("ShowShop", &U::ShowShop)
      .Method("ShowVictory", &U::ShowVictory)
      .Method("HideSpin", &U::HideSpin);
}

}  // namespace game
