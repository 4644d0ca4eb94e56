/*
 * Plays a recorded input session against the real game and logs what happens. ParseArguments turns
 * the command line into options; RunGame then opens the saved data, loads the session with its
 * commands, builds the world and its scenes, and steps it frame by frame. Before each frame the
 * commands due on it are carried out: pointer commands become fingers on the session, the others
 * go to RunItemCommand. After each frame the watches compare the game with what they last told.
 * The set-up order matters, since content roots, game types and input must be in place before the
 * scenes load.
 */
#include "apps/sandbox/runner.h"

#include <charconv>
#include <cstdlib>

#include "apps/sandbox/controls_watch.h"
#include "apps/sandbox/hand_watch.h"
#include "apps/sandbox/hazard_watch.h"
#include "apps/sandbox/stage_watch.h"
#include "apps/sandbox/hud_watch.h"
#include "apps/sandbox/item_commands.h"
#include "apps/sandbox/npc_watch.h"
#include "apps/sandbox/play_watch.h"
#include "apps/sandbox/pointer_commands.h"
#include "apps/sandbox/service_watch.h"
#include "apps/sandbox/ui_watch.h"
#include "apps/sandbox/wiring_watch.h"
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/l10n/localization_settings.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/analytics/offline_analytics_provider.h"
#include "engine/prefs/preferences.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_types.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/scene_loader.h"
#include "game/equipment/scene_names.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_enemy.h"
#include "game/play/ray_cast.h"

namespace sandbox {

using namespace engine;

namespace {

constexpr const char* kUsage =
    "usage: sandbox [--session FILE] [--frames N] [--seed S] [--data-dir DIR] [--language L] [--content DIR]";

// Accepts the text only if the number fills it to the end: "12" passes, while "12x", "+5", " 5"
// and an empty text fail, as does a value too large for the type. After a failure `out` may still
// have been written, so use it only when this returns true.
bool ToInt(const std::string& text, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A variable that is set but empty counts as not set.
std::string DefaultContentDir() {
  if (const char* env = std::getenv("SANDBOX_CONTENT_DIR"); env && *env) return env;
  return "content";
}

// Lists items as type, first five characters of the id and, for more than one, the amount, as in
// "Apple 3f2a1 x3, Knife 90bc4". Every pointer in the list must be non-null.
std::string Describe(const std::vector<std::shared_ptr<game::EquipmentPassport>>& items) {
  std::string s;
  for (const auto& p : items) {
    if (!s.empty()) s += ", ";
    s += std::string(game::ToString(p->equipmentType)) + " " + p->eqSer.id.substr(0, 5);
    if (p->eqSer.amount > 1) s += " x" + std::to_string(p->eqSer.amount);
  }
  return s.empty() ? "empty" : s;
}

// Fight mode for the NPCs spawned from now on, and every live NPC's brain switched with it.
void SetFight(const ItemCommand& cmd) {
  game::GameManager* hub = game::GameManager::Instance.Get();
  if (!hub) {
    Log::Warning("sandbox: frame {}: no game manager yet; fight {} skipped", cmd.frame, cmd.type);
    return;
  }
  // Any word other than "on" switches fight mode off.
  const bool on = cmd.type == "on";
  hub->isFightOn = on;
  const std::vector<game::NPCController*> npcs = LiveNpcs();
  for (game::NPCController* npc : npcs) npc->SetEnemyStatus(on);
  Log::Info("sandbox: fight mode {} ({} NPCs)", cmd.type, npcs.size());
}

// Puts a spawned item's real object on the ground at `at`, turned to its yaw, its agent with it.
void Place(GameObject* virtualObject, const SpawnPlace& at, float ground, int frame) {
  auto* eq = virtualObject->GetComponent<game::Equipment>();
  // The object handed in is the item's virtual one; the body that stands in the level is reached
  // through its passport, and may be absent.
  GameObject* real = eq && eq->equipment ? eq->equipment->gO.Get() : nullptr;
  if (!real) {
    Log::Warning("sandbox: frame {}: {} has no body to place", frame, virtualObject->name());
    return;
  }
  const Vector3 spot(at.x, ground, at.z);
  real->transform()->SetPosition(spot);
  real->transform()->SetEulerAngles(Vector3(0, at.yaw, 0));
  // The agent keeps its own position on the walkable ground, so moving the transform alone is not
  // enough. An agent that is missing or inactive is passed over, and a failed warp is logged
  // without undoing the placement.
  if (auto* agent = real->GetComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled() && !agent->Warp(spot))
    Log::Warning("sandbox: frame {}: no walkable ground near ({:.1f}, {:.1f}) for {}", frame, at.x, at.z,
                 virtualObject->name());
  // A brain switched on at creation drew its first walk around the template's spot; start it again here.
  if (auto* npc = real->GetComponent<game::NPCController>())
    if (game::NPCEnemy* brain = npc->npcEnemy.Get(); brain && brain->isInit) {
      // Off and then on, in this order: the brain is already on, and switching it off first makes
      // the second call a fresh start.
      npc->SetEnemyStatus(false);
      npc->SetEnemyStatus(true);
    }
}

// Carries out one item command through the game's own operations and says what happened.
void RunItemCommand(const ItemCommand& cmd) {
  // The order of the branches matters: fight, adverts, scene and level are handled before the item
  // system is looked up, so they work without it. Show needs the item system but takes a
  // container's name, so it comes before the name is read as an item type.
  if (cmd.action == "fight") {
    SetFight(cmd);
    return;
  }
  if (cmd.action == "adverts") {
    if (!SetAdverts(cmd.type)) Log::Warning("sandbox: frame {}: the adverts cannot be set to {}", cmd.frame, cmd.type);
    return;
  }
  if (cmd.action == "scene") {
    // A test scene put beside the level, for what no stage shows (the input and camera kit's course).
    if (!engine::SceneManager::GetSceneByName(cmd.type).IsValid()) {
      Log::Info("sandbox: the scene {} is loaded beside the level", cmd.type);
      engine::SceneManager::LoadSceneAsync(cmd.type, engine::LoadSceneMode::Additive);
    } else {
      Log::Warning("sandbox: frame {}: the scene {} is already loaded", cmd.frame, cmd.type);
    }
    return;
  }
  if (cmd.action == "level") {
    // Stands in for the stage list, which is not built yet: the same request it makes.
    game::SceneLoader* loader = game::SceneLoader::Instance.Get();
    // None serves as the end of the list of stages, so it can't be chosen itself. Both an unknown
    // name and a missing loader end in the warning after the loop.
    for (int n = 0; n < static_cast<int>(game::SceneNames::None); ++n) {
      const auto scene = static_cast<game::SceneNames>(n);
      if (game::ToString(scene) != cmd.type) continue;
      if (!loader) break;
      Log::Info("sandbox: the player chooses the stage {}", cmd.type);
      loader->LoadLevel(scene, true);
      return;
    }
    Log::Warning("sandbox: frame {}: no stage {} to change to", cmd.frame, cmd.type);
    return;
  }
  game::EquipmentSystem* sys = game::EquipmentSystem::Instance.Get();
  game::LoaderEquipment* loader = sys ? sys->loaderEquipment.Get() : nullptr;
  game::EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  if (!loader || !ext || !loader->sceneContainer) {
    Log::Warning("sandbox: frame {}: no level items yet; {} {} skipped", cmd.frame, cmd.action, cmd.type);
    return;
  }
  if (cmd.action == "show") {
    // Any name but "backpack" shows the pocket. A container that does not exist is told as "none",
    // one without items as "empty".
    std::shared_ptr<game::EquipmentPassport> container = cmd.type == "backpack" ? sys->backpack : sys->pocket;
    Log::Info("sandbox: {}: {}", cmd.type, container ? Describe(ext->GetEquipmentsFromContainer(container)) : "none");
    return;
  }
  auto type = game::EquipmentTypeFromName(cmd.type);
  if (!type) {
    Log::Warning("sandbox: frame {}: no item type {}", cmd.frame, cmd.type);
    return;
  }
  if (cmd.action == "spawn") {
    auto record = ext->GetEquipmentByType(*type);
    if (!record) {
      Log::Warning("sandbox: no catalogue record of {}", cmd.type);
      return;
    }
    // Starts as "no ground", so a missing hub or height query is refused in the same way as a spot
    // without ground.
    float ground = game::RayCast::kNoGround;
    if (cmd.at) {
      game::GameManager* hub = game::GameManager::Instance.Get();
      game::RayCast* heights = hub ? hub->RayCast.Get() : nullptr;
      if (heights) ground = heights->GetHeight(cmd.at->x, cmd.at->z);
      // Checked before anything is created, so a refused place leaves no item behind.
      if (ground == game::RayCast::kNoGround) {
        Log::Warning("sandbox: frame {}: no ground at ({:.1f}, {:.1f}); spawn {} skipped", cmd.frame, cmd.at->x,
                     cmd.at->z, cmd.type);
        return;
      }
    }
    GameObject* go = loader->CreateEquipment(record, true, loader->sceneContainer->transform(), true);
    if (!go) {
      Log::Warning("sandbox: no catalogue record of {}", cmd.type);
      return;
    }
    if (cmd.at) {
      Place(go, *cmd.at, ground, cmd.frame);
      Log::Info("sandbox: spawned {} at ({:.1f}, {:.1f})", go->name(), cmd.at->x, cmd.at->z);
    } else {
      Log::Info("sandbox: spawned {}", go->name());
    }
    return;
  }
  // Every action not handled above arrives here as a pick-up. The first item of the type that no
  // NPC holds is taken and the command ends, whether or not the pick-up worked.
  for (const auto& item : ext->GetEquipmentsFromContainer(sys->scene)) {
    if (item->equipmentType != *type) continue;
    // One in an NPC's hand stays there: the NPC owns it, and would take it along when it goes.
    if (GameObject* real = item->gO.Get())
      if (auto* holder = real->GetComponentInParent<game::NPCController>(); holder && holder->currentEquipment == item)
        continue;
    ext->PickUpEquipment(item);
    // The outcome is read from the item afterwards: a parent id equal to the pocket's means it
    // moved there, while a virtual object marked for destruction means it was merged into a stack.
    // If both hold, it is told as moved.
    bool moved = sys->pocket && item->eqSer.parentStr == sys->pocket->eqSer.id;
    bool stacked = item->virtualGO && item->virtualGO->isDestroyRequested();
    // Taken into the pocket, it leaves the level: its body must not lie about for an NPC to pick up.
    if (moved) {
      item->eqSer.isActive = false;
      if (GameObject* real = item->gO.Get()) Object::Destroy(real);
    }
    Log::Info("sandbox: {} {} {}; pocket: {}", moved ? "moved" : stacked ? "stacked" : "could not move", cmd.type,
              item->eqSer.id.substr(0, 5),
              Describe(ext->GetEquipmentsFromContainer(sys->pocket)));
    return;
  }
  Log::Warning("sandbox: no {} stands in the level", cmd.type);
}

}  // namespace

// Reads the options from left to right, a repeated one replacing the earlier value. The first bad
// argument fills `error` and gives no options at all.
std::optional<RunnerOptions> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  RunnerOptions opt;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option's value; a missing or empty one is a bad argument, never "use the default".
    auto value = [&]() -> const std::string* {
      // Moves `i` on to the value, so the loop does not read it as an option. With no value, `i`
      // stays where it is.
      if (i + 1 >= args.size() || args[i + 1].empty()) return nullptr;
      return &args[++i];
    };
    const std::string* v = nullptr;
    long long n = 0;
    // Each condition asks for a value only once the name has matched, so one option never uses up
    // another's. A number that fails its check falls through to the last branch, where `a` still
    // names the option: "--frames x" reports "--frames".
    if (a == "--session" && (v = value())) {
      opt.session = *v;
    } else if (a == "--frames" && (v = value()) && ToInt(*v, n) && n >= 0 && n <= 100000000) {
      // The limit of 100000000 keeps the cast to int in range; 0 is accepted and plays no frames.
      opt.frames = static_cast<int>(n);
    } else if (a == "--seed" && (v = value()) && ToInt(*v, n) && n >= 0 && n <= 0xffffffffll) {
      // The upper limit is 4294967295, the largest value uint32_t can hold.
      opt.seed = static_cast<uint32_t>(n);
    } else if (a == "--data-dir" && (v = value())) {
      opt.dataDir = *v;
    } else if (a == "--language" && (v = value())) {
      opt.language = *v;
    } else if (a == "--content" && (v = value())) {
      opt.contentDir = *v;
    } else {
      error = "bad argument \"" + a + "\"; " + kUsage;
      return std::nullopt;
    }
  }
  return opt;
}

// Returns 0 when the session ends or the game quits, 1 when the saved data, the session or the
// base scene cannot be opened, and 2 when the language is refused.
int RunGame(const RunnerOptions& options) {
  // The option wins over the environment variable, which wins over "content" in the working
  // directory.
  std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  std::string dataDir = options.dataDir.empty() ? Preferences::DefaultDataDir() : options.dataDir;
  if (!Preferences::Open(dataDir)) {
    Log::Error("sandbox: cannot open the saved data in {}", dataDir);
    return 1;
  }
  Application::SetDataPath(dataDir);
  if (!options.language.empty() && !Application::SetLanguageOverride(options.language)) return 2;
  // Seeded before any scene loads, so random draws made during loading also follow from the seed.
  Random::InitState(options.seed);

  std::string sessionPath = options.session.empty() ? contentDir + "/Sessions/default.json" : options.session;
  std::shared_ptr<ScriptedInput> session = ScriptedInput::LoadFile(sessionPath);
  if (!session) {
    Log::Error("sandbox: no session to play ({})", sessionPath);
    return 1;
  }
  std::vector<ItemCommand> commands = ReadItemCommands(session->Extra("commands"), sessionPath);
  // A negative option means the session's own length. Frames count from 0, so a last frame of 41
  // gives 42 frames, and a last frame of -1 gives none.
  int frames = options.frames >= 0 ? options.frames : std::max(0, session->lastFrame() + 1);

  Content::SetRoot(contentDir);
  LocalizationSettings::Reset();
  LocalizationSettings::SetContentRoot(contentDir);
  game::RegisterGameTypes();

  World world;
  // The events analytics accepted this run, one JSON line each, readable after a headless run.
  if (auto offline = std::make_unique<OfflineAnalyticsProvider>(world); offline->SetRecordFile(dataDir + "/analytics_events.jsonl"))
    world.Module<AnalyticsService>().SetProvider(std::move(offline));
  // Layer names and the collision matrix of this world; a broken file keeps the built-in layers (logged).
  PhysicsSettings::Load(contentDir + "/Settings/Physics.json");
  InputSystem::Reset();
  InputSystem::SetSource(session);
  // Input advances inside the world's own frame, at its input phase, with the frame number and
  // unscaled time step of that world.
  world.AddHook(FramePhase::InputPoll, [&world] {
    InputSystem::BeginFrame(world.time().frameCount, world.time().unscaledDeltaTime);
  });
  int focusId = Application::AddFocusListener([&world](bool f) { world.NotifyApplicationFocus(f); });
  int pauseId = Application::AddPauseListener([&world](bool p) { world.NotifyApplicationPause(p); });
  Scene base = SceneManager::LoadScene("Base");
  if (!base.IsValid()) {
    Log::Error("sandbox: the base scene did not load from {}; nothing to play", contentDir);
    return 1;
  }
  // A build starts with the base scene and the first level on top of it; the scene loader takes
  // that level as its current scene without loading it.
  const std::string firstLevel(game::ToString(game::SceneNames::Level1));
  // Unlike the base scene, a missing first level is logged and the run goes on.
  if (!SceneManager::LoadScene(firstLevel, LoadSceneMode::Additive).IsValid())
    Log::Error("sandbox: the first level {} did not load from {}; playing on the base scene alone", firstLevel,
               contentDir);

  Log::Info("sandbox: playing {} ({} frames, seed {}, data in {})", sessionPath, frames, options.seed, dataDir);
  // The watches are made after both scenes have been loaded and before the first frame. Declared
  // after the world, they are destroyed before it, so their destructors run while it still exists.
  NpcWatch npcWatch;
  UiWatch uiWatch;
  HandWatch handWatch;
  HazardWatch hazardWatch;
  StageWatch stageWatch;
  ServiceWatch serviceWatch;
  PlayWatch playWatch;
  WiringWatch wiringWatch;
  HudWatch hudWatch;
  ControlsWatch controlsWatch;
  int played = 0;
  // A quit request is seen between frames: the frame that raised it is finished, watched and
  // counted before the loop ends.
  for (; played < frames && !Application::isQuitRequested(); ++played) {
    for (const ItemCommand& cmd : commands) {
      // Commands due on the same frame run in list order. One whose frame is at or past the number
      // of frames is not reached.
      if (cmd.frame != played) continue;
      if (cmd.action == "drag" || cmd.action == "tap" || cmd.action == "tapButton")
        RunPointerCommand(cmd, *session, played);
      else
        RunItemCommand(cmd);
    }
    // Runs after the commands, so a finger scheduled for this frame is on the session before the
    // input hook fires.
    world.RunFrame(options.frameTime);
    // Work handed to worker threads lands on the next frame, every run alike.
    WorkerPool::Shared().WaitIdle();
    uiWatch.AfterFrame();
    npcWatch.Look();
    handWatch.Look();
    hazardWatch.Look();
    stageWatch.Look();
    playWatch.Look();
    wiringWatch.Look();
    hudWatch.Look();
    controlsWatch.Look();
  }
  // Comes before the save below, so preferences written by quit handlers are still in time for it.
  world.NotifyApplicationQuit();
  Log::Info("sandbox: {} after {} frames ({:.2f} s of game time)",
            Application::isQuitRequested() ? "quit" : "session over", played, world.time().time);

  // Both listeners refer to the local world, so they come off before it is destroyed on return.
  Application::RemoveListener(focusId);
  Application::RemoveListener(pauseId);
  InputSystem::SetSource(nullptr);
  // Saving has to come first, while the store opened at the start of the run is still open.
  Preferences::Save();
  Preferences::Close();
  return 0;
}

}  // namespace sandbox
