// 100 NPCs, half humans and half enemies, wandering and fighting in the shipped first level with fight mode
// on, headless on one core: median and 99th-percentile frame time and where the frame goes.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "game/npc/npc_controller.h"

using namespace engine;
using namespace game;

namespace {

// Opens the shipped level, fills it with a crowd that alternates humans and enemies, and reports
// what a frame costs in thread time. Level adds the placing of one NPC to the shared game fixture,
// and main drives the rest in a fixed order: fight mode and the random seed are set before the
// first spawn, and settling frames run before section timing is switched on. Total frame times
// come from the loop's own clock readings, while the shares come from the world's section timings
// over the same frames.
constexpr int kNpcs = 100;
constexpr float kYard = 40.0f;  // side of the square the NPCs start on, centred on the origin
constexpr int kSettleFrames = 60;
constexpr int kTimedFrames = 1000;
constexpr float kFrame = bench::ShippedGame::kFrame;
/// Median frame time the crowd should stay under, in milliseconds.
constexpr double kAimMs = 4.0;

// Rounds p * (n - 1) to the nearest index of a sorted copy, so the caller's samples keep their
// order. With 1,000 samples, p = 0.5 picks index 500 and p = 0.99 picks index 989. The list must
// not be empty, because size() - 1 would wrap around.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

/// The shipped game, with NPCs put where the crowd stands.
struct Level : bench::ShippedGame {
  /// One NPC of `type` spawned as the inventory does, then put on the mesh near (x, z).
  NPCController* SpawnAt(EquipmentType type, float x, float z, float yaw) {
    // A null at any link of this chain ends in a null return, which main reports before going on
    // to the next NPC.
    std::shared_ptr<EquipmentPassport> item = Spawn(type);
    GameObject* real = item ? item->gO.Get() : nullptr;
    NPCController* npc = real ? real->GetComponent<NPCController>() : nullptr;
    if (!npc) return nullptr;
    NavMeshHit hit;
    Vector3 at(x, 0, z);
    // When no mesh lies within 3 units the asked point is kept, and the Warp below decides whether
    // the NPC counts as placed.
    if (NavMesh::SamplePosition(at, hit, 3.0f)) at = hit.position;
    real->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
    auto* agent = real->GetComponent<NavMeshAgent>();
    return agent && agent->Warp(at) ? npc : nullptr;
  }
};

}  // namespace

int main() {
  bench::StayOnOneCore();
  Level level;
  if (!level.Open("npc_crowd_bench")) {
    std::fprintf(stderr, "the base scene and the first level did not load from %s\n", SANDBOX_CONTENT_DIR);
    return 1;
  }
  level.hub->isFightOn = true;
  // A fixed seed starts the jitter and headings below from the same sequence on each run, which
  // keeps runs comparable.
  Random::InitState(7);

  // Half humans, half enemies (the humanoid NPC kinds among them), every kind in turn, on a jittered
  // 10 x 10 grid over the yard.
  auto npcKinds = [](EquipmentCategory category) {
    // Keeps the order of the category's own list, so the same kinds come up in the same turn. Both
    // results must have at least one entry, since the spawn loop takes an index modulo their size.
    std::vector<EquipmentType> out;
    for (EquipmentType t : *EquipmentData::TypesOf(category))
      if (EquipmentData::Contains(EquipmentCategory::NPC, t)) out.push_back(t);
    return out;
  };
  const std::vector<EquipmentType> humans = npcKinds(EquipmentCategory::Humans);
  const std::vector<EquipmentType> enemies = npcKinds(EquipmentCategory::Enemies);
  const int side = 10;
  const float cell = kYard / side;
  std::vector<Ref<NPCController>> npcs;
  for (int i = 0; i < kNpcs; ++i) {
    const bool human = i % 2 == 0;
    const std::vector<EquipmentType>& kinds = human ? humans : enemies;
    // Even i are humans and odd i enemies, so i / 2 steps each list once per pair: i = 6 takes
    // human kind 3 and i = 7 enemy kind 3, wrapping at the end of the list.
    const EquipmentType type = kinds[static_cast<size_t>(i / 2) % kinds.size()];
    // The jitter stays in the middle half of a 4-unit cell, so grid neighbours are asked for at
    // least 2 units apart. For i = 23, column 3 and row 2 give x from -7 to -5 and z from -11 to
    // -9.
    const float x = -kYard / 2 + cell * (static_cast<float>(i % side) + Random::Range(0.25f, 0.75f));
    const float z = -kYard / 2 + cell * (static_cast<float>(i / side) + Random::Range(0.25f, 0.75f));
    if (NPCController* npc = level.SpawnAt(type, x, z, Random::Range(0.0f, 360.0f))) npcs.emplace_back(npc);
    else std::fprintf(stderr, "NPC %d (%s) could not be placed\n", i, std::string(ToString(type)).c_str());
  }

  for (int i = 0; i < kSettleFrames; ++i) level.Frame();

  World& world = *level.world;
  // Switched on after the settling frames, so the section totals cover the timed frames alone.
  world.SetFrameTiming(true);
  std::vector<double> ms;
  ms.reserve(kTimedFrames);
  for (int i = 0; i < kTimedFrames; ++i) {
    const double t0 = bench::ThreadSeconds();
    world.RunFrame(kFrame);
    ms.push_back((bench::ThreadSeconds() - t0) * 1e3);
    // Runs after the clock is read, so the wait is not part of the sample and the next frame does
    // not start with this one's pool work still pending.
    WorkerPool::Shared().WaitIdle();
  }
  const FrameTimings timings = world.frameTimings();
  world.SetFrameTiming(false);

  int walking = 0, fighting = 0, standing = 0;
  for (const Ref<NPCController>& ref : npcs) {
    NPCController* npc = ref.Get();
    // An NPC that is gone by now is skipped, so the three counts can add up to less than the
    // number placed.
    if (!npc) continue;
    if (npc->npcStatus == NPCStatus::GotoTarget) ++walking;
    else if (npc->npcStatus == NPCStatus::AttackTarget) ++fighting;
    else ++standing;
  }
  const int bodies = world.Module<PhysicsWorld>().bodyCount();

  const double median = Percentile(ms, 0.5);
  const double p99 = Percentile(ms, 0.99);
  // Percentage of the total frame time spent in the given sections together, or 0 when nothing was
  // timed.
  auto share = [&](std::initializer_list<FrameSection> sections) {
    int64_t sum = 0;
    for (FrameSection s : sections) sum += timings[s];
    return timings.total > 0 ? 100.0 * static_cast<double>(sum) / static_cast<double>(timings.total) : 0.0;
  };
  const double nav = share({FrameSection::Navigation});
  const double anim = share({FrameSection::Animation});
  const double physics = share({FrameSection::PhysicsStep});
  const double gameCode = share({FrameSection::FixedUpdate, FrameSection::FixedRoutines, FrameSection::Start,
                                 FrameSection::Update, FrameSection::Routines, FrameSection::LateUpdate,
                                 FrameSection::EndOfFrame});
  std::printf("%d NPCs in %s (%d humans, %d enemies asked), %d rigid bodies; at the end %d walking, %d fighting, %d standing\n",
              static_cast<int>(npcs.size()),
              std::string(ToString(SceneNames::Level1)).c_str(), kNpcs / 2, kNpcs - kNpcs / 2, bodies, walking, fighting, standing);
  std::printf("%d frames of %.4f s after %d to settle, one core\n", kTimedFrames, kFrame, kSettleFrames);
  std::printf("frame time   : median %.3f ms, 99th percentile %.3f ms  (aim: median under %.1f ms) %s\n", median, p99,
              kAimMs, median < kAimMs ? "met" : "MISSED");
  std::printf("frame share  : navigation %.1f%%, animation %.1f%%, physics %.1f%%, game code %.1f%%, other %.1f%%\n", nav,
              anim, physics, gameCode, 100.0 - nav - anim - physics - gameCode);
  std::printf("per section  :");
  // The factor 1e-6 turns nanoseconds into milliseconds before the division by frames:
  // 2,500,000,000 over 1,000 frames prints 2.500. The max keeps a run without timed frames from
  // dividing by zero.
  for (int s = 0; s < static_cast<int>(FrameSection::Count); ++s)
    std::printf(" %s %.3f", std::string(ToString(static_cast<FrameSection>(s))).c_str(),
                static_cast<double>(timings.sections[s]) * 1e-6 / std::max(1, timings.frames));
  std::printf("  (ms a frame)\n");
  return 0;
}
