/*
 * Builds the game's persistent objects in code and runs them frame by frame against real content
 * and a temporary preference store. SetUp resets the game state, opens the store, registers types
 * and hooks input polling into the world. Build then creates the objects and fills the pointers
 * that tests use; SetUp does not call it, so a test or derived fixture must. After that,
 * RunUntilLevelPrepared advances frames until the hub reports a finished preparation.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/l10n/l10n.h"
#include "engine/prefs/preferences.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/android_sdk.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/kestrane_provider.h"
#include "game/services/localization_manager.h"
#include "tests/support/temp_dir.h"

namespace game::test {

/// The persistent base scene built in code, over a temporary preference store that counts writes.
struct BaseScene : ::testing::Test {
  // Members are destroyed in reverse order, so the directory declared first outlives the world.
  engine::test::TempDir dir;
  engine::World world;
  int writes = 0;
  // These pointers stay null until Build runs.
  SceneLoader* loader = nullptr;
  GameManager* hub = nullptr;
  PlatformSDK* sdk = nullptr;
  AndroidSDK* android = nullptr;
  PopupManager* popups = nullptr;
  /// Every popup request made since the scene was built, shown or not.
  std::vector<std::shared_ptr<PopUpInfo>> popupRequests;
  UIView* views = nullptr;
  EquipmentSystem* equipment = nullptr;
  LoaderEquipment* loaderEq = nullptr;
  SaverEquipment* saver = nullptr;
  EquipmentControllerExtensions* ext = nullptr;
  EnvObjectManager* registry = nullptr;

  void SetUp() override {
    game::ResetGameState();
    OpenStore();
    game::RegisterGameTypes();
    engine::Content::SetRoot(SANDBOX_CONTENT_DIR);
    engine::LocalizationSettings::SetContentRoot(SANDBOX_CONTENT_DIR);
    engine::Application::SetLanguageOverride(engine::Language::English);
    // Input advances once per world frame, under the world's own frame number. It gets unscaled
    // time, so the time scale does not affect input timing.
    world.AddHook(engine::FramePhase::InputPoll, [this] {
      engine::InputSystem::BeginFrame(world.time().frameCount, world.time().unscaledDeltaTime);
    });
  }

  // The test framework calls this before the fixture's members are destroyed, so the reset runs
  // while the world and the store's directory still exist.
  void TearDown() override { game::ResetGameState(); }

  // The path is the same on each call, so calling this again within a test reopens the data stored
  // so far. The write count carries on and is not reset.
  void OpenStore() {
    auto store = engine::PreferenceStore::Open(dir.File("prefs.sqlite"));
    ASSERT_TRUE(store);
    store->SetWriteObserver([this](std::string_view) { ++writes; });
    engine::Preferences::UseStore(std::move(store));
  }

  /// The objects of the base scene, in the order the content lists them.
  void Build() {
    using engine::GameObject;
    loader = GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
    GameObject* hubGo = GameObject::Create("GameManager");
    hub = hubGo->AddComponent<GameManager>();
    popups = GameObject::Create("Popups", hubGo->transform())->AddComponent<PopupManager>();
    views = GameObject::Create("Views", hubGo->transform())->AddComponent<UIView>();
    // The hub's references are assigned by hand here, each to a component on a child of the hub's
    // object.
    hub->popupManager = popups;
    RecordPopupRequests();
    hub->UiView = views;
    hub->level1 = GameObject::Create("Level1", hubGo->transform())->AddComponent<Level1>();
    hub->level2 = GameObject::Create("Level2", hubGo->transform())->AddComponent<Level2>();
    hub->zombieWaves = GameObject::Create("ZombieWaves", hubGo->transform())->AddComponent<ZombieWaves>();
    hub->swipeInput = GameObject::Create("SwipeInput", hubGo->transform())->AddComponent<SwipeInput>();
    GameObject* eqGo = GameObject::Create("EquipmentSystem");
    equipment = eqGo->AddComponent<EquipmentSystem>();
    loaderEq = eqGo->AddComponent<LoaderEquipment>();
    saver = eqGo->AddComponent<SaverEquipment>();
    ext = eqGo->AddComponent<EquipmentControllerExtensions>();
    eqGo->AddComponent<EventFollowerEquipment>();
    eqGo->AddComponent<PickUpLoader>();
    registry = GameObject::Create("EnvObjectManager")->AddComponent<EnvObjectManager>();
    GameObject* sdkGo = GameObject::Create("PlatformSDK");
    android = sdkGo->AddComponent<AndroidSDK>();
    sdk = sdkGo->AddComponent<PlatformSDK>();
    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    // The provider is added first, and going back through its object puts the analytics component
    // on the same one.
    GameObject::Create("FAnalytics")->AddComponent<KestraneProvider>()->gameObject()->AddComponent<FAnalytics>();
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  }

  void RecordPopupRequests() {
    // The event belongs to the class, not to one manager. The listener captures the fixture, and
    // each call adds another listener, so a second Build would record requests twice.
    PopupManager::Requested.AddListener([this](const std::shared_ptr<PopUpInfo>& p) { popupRequests.push_back(p); });
  }

  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }

  /// Runs frames until the first level preparation has finished; worker jobs (the table load)
  /// are waited for at each frame boundary, as the runner does.
  bool RunUntilLevelPrepared(int limit = 100) {
    // The check comes before the frame, so a level that is already prepared costs none. Waiting
    // for the workers after each frame keeps the number of frames independent of their speed. The
    // check after the loop catches a preparation that finished in the last allowed frame. Needs
    // Build first, since it reads through `hub`.
    for (int i = 0; i < limit; ++i) {
      if (!hub->timeSpend().empty()) return true;
      Frames(1);
      engine::WorkerPool::Shared().WaitIdle();
    }
    return !hub->timeSpend().empty();
  }

  // The fallback text tells a key that was never written from one stored as an empty string.
  std::string Stored() { return engine::Preferences::GetString(PlatformSDK::kPlayerDataKey, "<none>"); }
};

}  // namespace game::test
