// A level change through the scene loader, Level1 and Level3 in turn, with 200 items in the player's
// pocket and 20 NPCs alive in the level being left: processor time from the request to the prepared
// level, split into the tear-down and save, the scene swap and the item restore. Run it pinned
// (taskset -c N); it also keeps itself on the core it starts on.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/shipped_game.h"
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/l10n/l10n.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preferences.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/scene_loader.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kItems = 200;
constexpr int kNpcs = 20;
constexpr int kChanges = 8;
constexpr float kFrame = bench::ShippedGame::kFrame;
/// Request to prepared level, in milliseconds.
constexpr double kAimMs = 100.0;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

/// The shipped game with the scene loader at hand.
struct Game : bench::ShippedGame {
  SceneLoader* sceneLoader = nullptr;

  bool Open() {
    if (!ShippedGame::Open("level_change_bench")) return false;
    sceneLoader = SceneLoader::Instance.Get();
    return sceneLoader != nullptr;
  }

  /// NPCs of the given kinds in turn on a 5 x 4 grid near the origin, on the navigation mesh.
  int SpawnNpcs(const std::vector<EquipmentType>& kinds) {
    int placed = 0;
    for (int i = 0; i < kNpcs; ++i) {
      auto npc = Spawn(kinds[static_cast<size_t>(i) % kinds.size()]);
      GameObject* real = npc ? npc->gO.Get() : nullptr;
      if (!real) continue;
      NavMeshHit hit;
      Vector3 at(-8.0f + 4.0f * static_cast<float>(i % 5), 0, -6.0f + 4.0f * static_cast<float>(i / 5));
      if (NavMesh::SamplePosition(at, hit, 3.0f)) at = hit.position;
      real->transform()->SetPosition(at);
      if (auto* agent = real->GetComponent<NavMeshAgent>()) agent->Warp(at);
      ++placed;
    }
    return placed;
  }
};

struct Phases {
  std::vector<double> tearDown, swap, restore, routines, total, idle;
};

}  // namespace

int main() {
  bench::StayOnOneCore();
  Game game;
  if (!game.Open()) {
    std::fprintf(stderr, "the base scene and the first level did not load from %s\n", SANDBOX_CONTENT_DIR);
    return 1;
  }
  std::vector<EquipmentType> kinds;
  for (EquipmentType t : *EquipmentData::TypesOf(EquipmentCategory::Humans))
    if (EquipmentData::Contains(EquipmentCategory::NPC, t)) kinds.push_back(t);
  if (kinds.empty()) {
    std::fprintf(stderr, "no NPC kinds in the catalogue\n");
    return 1;
  }

  const EquipmentType itemTypes[] = {EquipmentType::Sword_Small_03, EquipmentType::SM_Wep_Revolver_01,
                                     EquipmentType::Axe_Large_01};
  game.equipment->pocket->eqSer.capacity = kItems;
  for (int i = 0; i < kItems; ++i) {
    auto item = game.Spawn(itemTypes[i % 3]);
    if (!item || !game.ext->ChangeParent(item, game.equipment->pocket, false)) {
      std::fprintf(stderr, "item %d could not go into the pocket\n", i);
      return 1;
    }
  }
  for (int i = 0; i < 10; ++i) game.Frame();

  Phases ph;
  int npcsAlive = 0;
  SceneLoader& sl = *game.sceneLoader;
  for (int change = 0; change < kChanges; ++change) {
    npcsAlive = game.SpawnNpcs(kinds);
    for (int i = 0; i < 30; ++i) game.Frame();
    const SceneNames to = change % 2 == 0 ? SceneNames::Level3 : SceneNames::Level1;
    const std::string name(ToString(to));

    const double t0 = bench::ThreadSeconds();
    sl.LoadLevel(to, true);
    const double t1 = bench::ThreadSeconds();
    int frames = 0;
    while (!SceneManager::GetSceneByName(name).isLoaded() && frames < 600) {
      game.Frame();
      ++frames;
    }
    const double t2 = bench::ThreadSeconds();
    // The preparation runs inside the routines of the next frame; the rest of that frame is the
    // restored bodies' first physics and starts.
    World& w = *game.world;
    w.ResetFrameTimings();
    w.SetFrameTiming(true);
    while (!game.hub->levelPrepared() && frames < 600) {
      game.Frame();
      ++frames;
    }
    w.SetFrameTiming(false);
    const double t3 = bench::ThreadSeconds();
    ph.routines.push_back(static_cast<double>(w.frameTimings()[FrameSection::Routines]) * 1e-6);
    const auto pocket = game.ext->GetEquipmentsFromContainer(game.equipment->pocket);
    if (!game.hub->levelPrepared() || pocket.size() != static_cast<size_t>(kItems)) {
      std::fprintf(stderr, "change %d to %s: prepared %d, %zu items in the pocket\n", change, name.c_str(),
                   game.hub->levelPrepared(), pocket.size());
      return 1;
    }
    ph.tearDown.push_back((t1 - t0) * 1e3);
    ph.swap.push_back((t2 - t1) * 1e3);
    ph.restore.push_back((t3 - t2) * 1e3);
    ph.total.push_back((t3 - t0) * 1e3);
    for (int i = 0; i < 5; ++i) {
      const double f0 = bench::ThreadSeconds();
      game.Frame();
      ph.idle.push_back((bench::ThreadSeconds() - f0) * 1e3);
    }
  }

  std::printf("%d changes between Level1 and Level3, %d items in the pocket, %d NPCs alive before each, one core\n",
              kChanges, kItems, npcsAlive);
  // Shares of the 100 ms aim; the frame's other work (the restored bodies' first step) takes the rest.
  auto row = [](const char* what, const std::vector<double>& v, double aim, const char* note) {
    std::printf("%-38s median %7.2f ms, max %7.2f ms", what, Median(v), Max(v));
    if (aim > 0) std::printf("  (aim: under %.0f ms) %s", aim, Median(v) < aim ? "met" : "MISSED");
    std::printf("  %s\n", note);
  };
  row("tear-down and save (the request)", ph.tearDown, 15, "");
  row("scene swap (old level out, new one in)", ph.swap, 40, "frames until the scene is loaded");
  row("item restore (the preparation itself)", ph.routines, 25, "routines of the frame that prepares it");
  row("the whole frame that prepares it", ph.restore, 0, "with the restored bodies' first step");
  row("a frame of the prepared level", ph.idle, 0, "for comparison");
  const double median = Median(ph.total);
  std::printf("%-38s median %7.2f ms, max %7.2f ms  (aim: under %.0f ms) %s\n", "request to prepared level",
              median, Max(ph.total), kAimMs, median < kAimMs ? "met" : "MISSED");
  return 0;
}
