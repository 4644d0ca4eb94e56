// Saving the player's tree: one item event and a full save with 200 and 2,000 owned items, the
// read of the stored entries and the restore at a sandbox level load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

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

/// The item system over a scratch preference store, with the player holding `items` items.
struct Bench {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "equipment_bench";
  World world;
  EquipmentSystem* equipment = nullptr;
  int items = 0;

  explicit Bench(int count) : items(count) {
    Log::SetMinimumLevel(LogLevel::Warning);  // a load logs the whole record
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
    equipment->pocket->eqSer.capacity = items;
    auto sword = equipment->equipmentControllerExt->GetEquipmentByType(EquipmentType::Sword_Small_03);
    for (int i = 0; i < items; ++i)
      loader.CreateEquipment(sword, false, equipment->pocket->virtualGO->transform(), false);
    equipment->saverEquipment->SaveEquipmentFromScene();
  }
  ~Bench() {
    Preferences::Close();
    std::filesystem::remove_all(dir);
  }
};

// One item system at a time: the engine's world and the preference store are process-wide.
Bench& Shared(int items) {
  static std::unique_ptr<Bench> bench;
  if (!bench || bench->items != items) {
    bench.reset();
    bench = std::make_unique<Bench>(items);
  }
  return *bench;
}

const char* EventAim(int items) { return items <= 200 ? "aim < 0.5 ms" : "aim < 3 ms"; }
const char* FullSaveAim(int items) { return items <= 200 ? "aim < 2 ms" : "no aim"; }

// Toggles the lock of one owned item after another: each is one item event, relayed, stored and written.
void ToggleLocks(benchmark::State& state, Bench& b) {
  EquipmentControllerExtensions& ext = *b.equipment->equipmentControllerExt;
  auto owned = ext.GetEquipmentsFromContainer(b.equipment->pocket);
  size_t next = 0;
  for (auto _ : state) {
    auto& item = owned[next++ % owned.size()];
    ext.LockEquipment(item, !item->eqSer.isLocked);
  }
  state.counters["owned"] = static_cast<double>(owned.size());
}

void BM_ItemEvent(benchmark::State& state) {
  Bench& b = Shared(static_cast<int>(state.range(0)));
  ToggleLocks(state, b);
  state.SetLabel(EventAim(b.items));
}
BENCHMARK(BM_ItemEvent)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same with the preference store closed: the game's share of an event, the record's text
// included, without the store's write of it (which grows with the size of the record).
void BM_ItemEventWithoutStoreWrite(benchmark::State& state) {
  Bench& b = Shared(static_cast<int>(state.range(0)));
  Preferences::Close();
  Log::Sink was = Log::SetSink([](LogLevel, std::string_view) {});  // the store's "not open" line
  ToggleLocks(state, b);
  Log::SetSink(std::move(was));
  Preferences::Open(b.dir.string());
  state.SetLabel(EventAim(b.items));
}
BENCHMARK(BM_ItemEventWithoutStoreWrite)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FullSave(benchmark::State& state) {
  Bench& b = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) b.equipment->saverEquipment->SaveEquipmentFromScene();
  state.counters["items"] = static_cast<double>(b.equipment->saverEquipment->entries().objects.size());
  state.SetLabel(FullSaveAim(b.items));
}
BENCHMARK(BM_FullSave)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadStored(benchmark::State& state) {
  Bench& b = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(b.equipment->loaderEquipment->LoadSavedEquipment());
}
BENCHMARK(BM_ReadStored)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole sandbox load: stored entries read, the virtual objects re-created, the closing full save.
void BM_Restore(benchmark::State& state) {
  Bench& b = Shared(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_Restore)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
