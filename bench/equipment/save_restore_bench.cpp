// A full save of a player's tree of 200 items, and its restore at a sandbox level load.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/prefs/preferences.h"
#include "game/boot/game_types.h"
#include "game/equipment/android_sdk.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"

namespace {

using namespace engine;
using namespace game;

constexpr int kItems = 200;

/// The item system over a scratch preference store, with the player holding 200 items.
struct Bench {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "equipment_bench";
  World world;
  EquipmentSystem* equipment = nullptr;

  Bench() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Preferences::Open(dir.string());
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    RegisterGameTypes();
    GameObject::Create("SceneLoader")->AddComponent<SceneLoader>()->currScene = SceneNames::Level1;
    GameObject* eq = GameObject::Create("EquipmentSystem");
    equipment = eq->AddComponent<EquipmentSystem>();
    eq->AddComponent<LoaderEquipment>();
    eq->AddComponent<SaverEquipment>();
    eq->AddComponent<EquipmentControllerExtensions>();
    eq->AddComponent<EventFollowerEquipment>();
    GameObject::Create("EnvObjectManager")->AddComponent<EnvObjectManager>();
    GameObject* sdkGo = GameObject::Create("PlatformSDK");
    sdkGo->AddComponent<AndroidSDK>();
    PlatformSDK* sdk = sdkGo->AddComponent<PlatformSDK>();
    sdk->Init();
    sdk->Init();
    equipment->onInit();
    equipment->LoadLevel();
    LoaderEquipment& loader = *equipment->loaderEquipment;
    equipment->pocket->eqSer.capacity = kItems;
    auto sword = equipment->equipmentControllerExt->GetEquipmentByType(EquipmentType::Sword_Small_03);
    for (int i = 0; i < kItems; ++i)
      loader.CreateEquipment(sword, false, equipment->pocket->virtualGO->transform(), false);
    equipment->saverEquipment->SaveEquipmentFromScene();
  }
  ~Bench() {
    Preferences::Close();
    std::filesystem::remove_all(dir);
  }
};

Bench& Shared() {
  static Bench b;
  return b;
}

void BM_FullSave200(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) b.equipment->saverEquipment->SaveEquipmentFromScene();
  state.counters["items"] = static_cast<double>(b.equipment->saverEquipment->entries().objects.size());
}
BENCHMARK(BM_FullSave200)->Unit(benchmark::kMillisecond);

void BM_ReadStored200(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(b.equipment->loaderEquipment->LoadSavedEquipment());
}
BENCHMARK(BM_ReadStored200)->Unit(benchmark::kMillisecond);

// The whole sandbox load: stored entries read, 200 virtual objects re-created, the closing full save.
void BM_Restore200(benchmark::State& state) {
  Bench& b = Shared();
  size_t restored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.equipment->UnloadLevel();
    b.world.RunFrame(1.0f / 60.0f);
    state.ResumeTiming();
    b.equipment->LoadLevel();
    restored = b.equipment->equipmentControllerExt->GetEquipmentsFromContainer(b.equipment->pocket).size();
  }
  state.counters["restored"] = static_cast<double>(restored);
}
BENCHMARK(BM_Restore200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
