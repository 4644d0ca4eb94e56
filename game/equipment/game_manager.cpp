/*
 * Drives the game from its base scene: it starts the services, prepares and tears down levels, and
 * handles keys and play time on each frame. LoadLevel waits for the player data and the string
 * table, picks one of two routes by scene and sets the prepared flag only at its end, while
 * UnloadLevel clears that flag first. During the route that restores stored items, EquipmentSystem
 * raises an event on which this class initialises HUD and input parts. Play time is counted only
 * after onStart has run.
 */
#include "game/equipment/game_manager.h"

#include <cmath>

#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/l10n/localization_settings.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/counters.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/single_instance.h"
#include "game/ui/inventory_view.h"

namespace game {

using namespace engine;

namespace {

std::string L(const std::string& key) { return LocalizationManager::Localize(key); }

// Without a scene loader the answer is None, which sends LoadLevel down its second route.
SceneNames CurrentScene() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader ? loader->currScene : SceneNames::None;
}

// A missing view, a view without an object and an object without the component all give null, so
// callers need just one test.
InventoryView* InventoryOf(UIView* views) {
  iSimpleView* view = views ? views->Find(EquipViewTypes::Inventory) : nullptr;
  GameObject* go = view ? view->GetGameObject() : nullptr;
  return go ? go->GetComponent<InventoryView>() : nullptr;
}

}  // namespace

void GameManager::Awake() {
  ClaimInstance(this, Instance, true);
  // The callback looks the hub up on each call instead of capturing `this`, so it can outlive the
  // hub and then returns false.
  RagdollDismembermentVisual::showDebug = [] {
    GameManager* hub = Instance.Get();
    return hub && hub->ShowDismemberDebug();
  };
}

void GameManager::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

void GameManager::OnEnable() { EquipmentSystem::onLoadMainAssets.Add(this, &GameManager::OnLoadMainAssets); }

void GameManager::OnDisable() { EquipmentSystem::onLoadMainAssets.Remove(this, &GameManager::OnLoadMainAssets); }

// Called in the middle of EquipmentSystem::LoadLevelNow, before items are made. The
// LoadPickUpItems route does not raise this event.
void GameManager::OnLoadMainAssets() {
  if (UI_Controller* c = UiController.Get()) c->Init();
  if (SwipeInput* s = swipeInput.Get()) s->OnStart();
  if (game::DragRagDoll* d = DragRagDoll.Get()) d->Init();
}

void GameManager::onStart() {
  if (PlatformSDK* sdk = PlatformSDK::Instance.Get()) sdk->Init();
  if (EquipmentSystem* eq = EquipmentSystem::Instance.Get()) eq->onInit();
  if (PopupManager* p = popupManager.Get()) p->onStart();
  if (UIView* v = UiView.Get()) v->onStart();
  time_spend.clear();
  // Set last, as AccountPlayTime does nothing until then and should find an emptied list.
  isInit = true;
}

Routine GameManager::LoadLevel() {
  // Stays false through both waits below, so levelPrepared() does not report a level that is still
  // being set up.
  isLevelPrepared = false;
  co_await WaitFor(LocalizationSettings::InitializationOperation());
  co_await WaitUntil([] {
    // Both services must be ready in the same check; one that does not exist yet counts as not
    // ready and the wait goes on.
    PlatformSDK* sdk = PlatformSDK::Instance.Get();
    LocalizationManager* loc = LocalizationManager::Instance.Get();
    return sdk && sdk->isPlayerDataRecieved && loc && loc->isLocalizerLoaded;
  });
  // The hub may have gone while waiting (the run ended).
  GameManager* self = Instance.Get();
  if (!self) co_return;
  // From here members are reached through `self`, because the object that started the coroutine
  // may no longer exist after the waits.
  if (UIView* v = self->UiView.Get()) v->onStart();
  if (SwipeInput* s = self->swipeInput.Get()) s->OnStart();
  SceneNames scene = CurrentScene();
  if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEvent(std::string(ToString(scene)), "", "");
  self->isFightOn = false;

  EquipmentSystem* equipment = EquipmentSystem::Instance.Get();
  UIView* views = self->UiView.Get();
  UI_Controller* hud = self->UiController.Get();
  // Level1 and Level3 restore stored items. Every other value, None and Map included, takes the
  // else branch, where only Level2 starts the zombie waves.
  if (scene == SceneNames::Level1 || scene == SceneNames::Level3) {
    if (equipment) equipment->LoadLevel();
    // The flag starts out true and is cleared on the first such load, even without views, so later
    // visits do not open these views again.
    if (self->isSessionStart) {
      if (views) {
        views->ShowView(EquipViewTypes::Inventory);
        views->ShowView(EquipViewTypes::BottomInventory);
        views->ShowView(EquipViewTypes::BottomInventory);
      }
      self->isSessionStart = false;
    }
    if (Level1* l = self->level1.Get()) l->OnStart();
    if (InventoryView* inv = InventoryOf(views)) inv->Show();
    if (hud) {
      if (GameObject* close = hud->closeBtn.Get()) close->SetActive(true);
      if (ArmHelp* arm = hud->_armHelp.Get()) arm->StopHandAnimation();
    }
  } else {
    if (equipment) equipment->LoadPickUpItems();
    if (InventoryView* inv = InventoryOf(views)) inv->CloseView();
    bool crystal = scene == SceneNames::Level2;
    if (crystal && hud)
      if (ArmHelp* arm = hud->_armHelp.Get()) arm->StopHandAnimation();
    // This OnStart is a coroutine run by the hub, so preparation goes on without waiting for it to
    // finish.
    if (Level2* l = self->level2.Get()) self->StartCoroutine(l->OnStart());
    if (crystal)
      if (ZombieWaves* z = self->zombieWaves.Get()) {
        z->OnStart();
        z->StartFight();
      }
  }

  // A scene gets one entry, so a return visit adds to the time already there instead of starting a
  // second count.
  bool known = false;
  for (const SceneTime& t : self->time_spend) known = known || t.scene == scene;
  if (!known) self->time_spend.push_back({scene, 0, 0});
  // The next span measured by AccountPlayTime begins at this moment.
  self->spendStartTime = Time::time();
  self->isLevelPrepared = true;
}

// Both level parts are told to end, whichever one was running. That happens before the item
// unload, while records and containers still exist.
void GameManager::UnloadLevel() {
  isLevelPrepared = false;
  if (Level1* l = level1.Get()) l->EndLevel();
  if (Level2* l = level2.Get()) l->EndLevel();
  if (PopupManager* p = popupManager.Get()) p->ClearQueue();
  if (NPCListView* n = npcListView.Get()) n->ClearView();
  if (EquipmentSystem* eq = EquipmentSystem::Instance.Get()) eq->UnloadLevel();
  if (isUnderControl)
    if (UICanvasControllerInp* c = uiCanvasControllerInp.Get()) c->SetControlNPC(false);
}

void GameManager::Update() {
  CheckBackKey();
  AccountPlayTime();
  CheckVictoryShortcut();
}

void GameManager::CheckBackKey() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  PopupManager* popups = popupManager.Get();
  if (!popups) return;
  auto info = popups->Build(PopupType::Simple);
  info->AddTitle(L("Leave the game"))
      .AddBody(L("Quit the game"))
      .AddButton(L("Cancel"), nullptr, true)
      .AddButton(L("Quit"), [] { Application::Quit(); }, true);
  popups->Add(info);
}

void GameManager::AccountPlayTime() {
  // Works on frames 1, 61, 121 and so on, which spares the other frames the search.
  if (!isInit || Time::frameCount() % 60 != 1) return;
  SceneNames scene = CurrentScene();
  // A scene without an entry is not counted, and spendStartTime then stays as it was.
  for (SceneTime& entry : time_spend) {
    if (entry.scene != scene) continue;
    float now = Time::time();
    float elapsed = entry.seconds + (now - spendStartTime);
    spendStartTime = now;
    // With 50 seconds stored and 15 more passed, elapsed is 65 and whole is 1. Stored minutes of 0
    // are below that, so the event is sent with 1; at 70 seconds whole is still 1 and nothing is
    // sent.
    int whole = ToCount(std::floor(static_cast<double>(elapsed) / 60.0));
    if (entry.minutes < whole) {
      if (FAnalytics* a = FAnalytics::Instance.Get())
        a->LogEvent(fmt::format("{}_SPEND_TIME", ToString(scene)), "count", static_cast<int64_t>(whole));
    } else {
      whole = entry.minutes;
    }
    entry = {scene, elapsed, whole};
    return;
  }
}

void GameManager::CheckVictoryShortcut() {
  if (!Input::GetKeyDown(KeyCode::Z)) return;
  float now = Time::time();
  // After a press at 10.0 the timer stands at 10.5, and a press at exactly 10.5 is still refused.
  // The pause begins even if no victory view was found.
  if (timer >= now) return;
  if (UIView* views = UiView.Get())
    if (iSimpleView* victory = views->Find(EquipViewTypes::Victory)) victory->Show();
  timer = now + 0.5f;
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
  using G = GameManager;
  // Run-time state such as controlledNPC, isFightOn and the play times is not reflected.
  t.Field("Cameras", &G::Cameras)
      .Field("popupManager", &G::popupManager)
      .Field("playerController", &G::playerController)
      .Field("RayCast", &G::RayCast)
      .Field("UiView", &G::UiView)
      .Field("DragRagDoll", &G::DragRagDoll)
      .Field("buildControls", &G::buildControls)
      .Field("uiCanvasControllerInp", &G::uiCanvasControllerInp)
      .Field("UiController", &G::UiController)
      .Field("cameraRig", &G::cameraRig)
      .Field("projectiles", &G::projectiles)
      .Field("deathEffects", &G::deathEffects)
      .Field("zombieWaves", &G::zombieWaves)
      .Field("swipeInput", &G::swipeInput)
      .Field("collisionDismembermentPhysics", &G::collisionDismembermentPhysics)
      .Field("npcListView", &G::npcListView)
      .Field("level1", &G::level1)
      .Field("level2", &G::level2)
      .Field("gameConfig", &G::gameConfig);
}

}  // namespace game
