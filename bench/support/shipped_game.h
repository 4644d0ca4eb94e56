#pragma once

// What the game benchmarks share: the shipped base scene with the first level over it, as a build
// starts, over a scratch preference store; processor time of this thread; and keeping to one core.
#include <sched.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/l10n/l10n.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preferences.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/scene_names.h"

namespace bench {

/// Processor time of this thread: time spent waiting for a busy machine's cores does not count.
inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Keeps this thread and every thread made after it (the worker pool's) on the core it runs on now.
inline void StayOnOneCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof(set), &set) != 0) std::fprintf(stderr, "could not keep to one core\n");
}

/// The shipped game started headless: base scene, first level, prepared.
struct ShippedGame {
  static constexpr float kFrame = 1.0f / 60.0f;

  std::filesystem::path dir;
  std::unique_ptr<engine::World> world;
  game::GameManager* hub = nullptr;
  game::EquipmentSystem* equipment = nullptr;
  game::LoaderEquipment* loader = nullptr;
  game::EquipmentControllerExtensions* ext = nullptr;

  /// Starts the game with its preferences in a scratch folder named `name`; false when a part is missing.
  bool Open(const std::string& name) {
    using namespace engine;
    dir = std::filesystem::temp_directory_path() / name;
    game::ResetGameState();
    Log::SetMinimumLevel(LogLevel::Warning);  // every placeholder part logs its call
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!Preferences::Open(dir.string())) return false;
    game::RegisterGameTypes();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    LocalizationSettings::SetContentRoot(SANDBOX_CONTENT_DIR);
    Application::SetLanguageOverride(Language::English);
    world = std::make_unique<World>();
    World& w = *world;
    w.AddHook(FramePhase::InputPoll, [&w] { InputSystem::BeginFrame(w.time().frameCount, w.time().unscaledDeltaTime); });
    if (!PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json")) return false;
    if (!SceneManager::LoadScene("Base").IsValid()) return false;
    if (!SceneManager::LoadScene(std::string(game::ToString(game::SceneNames::Level1)), LoadSceneMode::Additive)
             .IsValid())
      return false;
    hub = game::GameManager::Instance.Get();
    equipment = game::EquipmentSystem::Instance.Get();
    if (!hub || !equipment) return false;
    for (int i = 0; i < 200 && !hub->levelPrepared(); ++i) Frame();
    loader = equipment->loaderEquipment.Get();
    ext = equipment->equipmentControllerExt.Get();
    return hub->levelPrepared() && loader && ext && loader->sceneContainer;
  }

  void Frame() {
    world->RunFrame(kFrame);
    engine::WorkerPool::Shared().WaitIdle();
  }

  /// A live item of `type` made as the inventory makes one; none without a catalogue record.
  std::shared_ptr<game::EquipmentPassport> Spawn(game::EquipmentType type) {
    auto record = ext->GetEquipmentByType(type);
    if (!record) return nullptr;
    engine::GameObject* vo = loader->CreateEquipment(record, true, loader->sceneContainer->transform(), true);
    auto* eq = vo ? vo->GetComponent<game::Equipment>() : nullptr;
    return eq ? eq->equipment : nullptr;
  }

  ~ShippedGame() {
    world.reset();
    engine::Preferences::Close();
    game::ResetGameState();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace bench
