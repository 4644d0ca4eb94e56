/*
 * Runs one stage from set-up to claim. OnStart places the hero and crystal, keeps the hero's
 * record and transform, and sets both flags last; Update then polls for a fall or a cleared field,
 * while a death event can bring defeat. Both outcomes pass through End, which clears isPlaying but
 * leaves isInit set, and that pairing is what lets the claim buttons work. A claim calls EndLevel,
 * which clears isInit too and stops the waves.
 */
#include "game/play/level2.h"

#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/scene_loader.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_controller_ui.h"
#include "game/play/zombie_waves.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/not_built.h"
#include "game/ui/lucky_spin_view.h"
#include "game/ui/victory_view.h"
#include "game/ui/ui_controller.h"

namespace game {

using engine::GameObject;
using engine::Log;
using PassportPtr = std::shared_ptr<EquipmentPassport>;

namespace {

// Returns the first record of the type in registry order, so with several of one type the earliest
// listed is used. Null entries are skipped, and a missing registry gives the same null as no
// match.
PassportPtr FirstOfType(EquipmentType type) {
  EnvObjectManager* registry = EnvObjectManager::Instance.Get();
  if (!registry) return nullptr;
  for (const PassportPtr& p : registry->scenePassports)
    if (p && p->equipmentType == type) return p;
  return nullptr;
}

// Makes a live item of the type at the marker, in the level's scene container, when the level has
// none yet (scene-placed items are not turned into items by the level load).
void PlaceAtMarker(EquipmentType type, const char* markerName) {
  GameObject* marker = GameObject::Find(markerName);
  // An item of the type already in the registry wins over the marker, so a scene that brings its
  // own hero or crystal does not get a second one.
  if (!marker || FirstOfType(type)) return;
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  LoaderEquipment* loader = sys ? sys->loaderEquipment.Get() : nullptr;
  EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
  PassportPtr record = ext ? ext->GetEquipmentByType(type) : nullptr;
  // Either missing piece ends the placement with a logged error, not a failure of the stage. The
  // message names the container first: the catalogue record is blamed only when the container
  // exists.
  if (!container || !record) {
    Log::Error("Level2: no {} for {}; the stage goes on without it",
               container ? "catalogue record of " + std::string(ToString(type)) : std::string("level items"),
               markerName);
    return;
  }
  GameObject* vo = loader->CreateEquipment(record, true, container->transform(), true);
  Equipment* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
  // The object to move is the one held by the item's record, reached through the Equipment
  // component, and not the object CreateEquipment returned.
  GameObject* real = eq && eq->equipment ? eq->equipment->gO.Get() : nullptr;
  if (!real) return;
  const engine::Vector3 spot = marker->transform()->position();
  real->transform()->SetPosition(spot);
  real->transform()->SetRotation(marker->transform()->rotation());
  // An active agent keeps its own position on the nav mesh, so moving the transform alone could
  // leave the two apart; Warp brings the agent to the same spot.
  if (auto* agent = real->GetComponent<engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled())
    agent->Warp(spot);
}

}  // namespace

void QueueStagePopup(const std::string& titleKey, const std::string& bodyKey) {
  GameManager* hub = GameManager::Instance.Get();
  PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
  if (!popups) return;
  // Stays null when the hub has no config or the config has no such icon; the popup is still built
  // and queued, with a null image.
  std::shared_ptr<engine::Sprite> image;
  if (auto config = hub->gameConfig.Get()) {
    auto found = config->icons.find(PicsNames::CrystalStage);
    if (found != config->icons.end()) image = found->second.Get();
  }
  auto info = popups->Build(PopupType::Simple);
  info->AddImage(image)
      .AddTitle(LocalizationManager::Localize(titleKey))
      .AddBody(LocalizationManager::Localize(bodyKey))
      .AddButton(LocalizationManager::Localize("Close"), nullptr, true);
  popups->Add(info);
}

void Level2::OnEnable() {
  VictoryView::OnFirstBtnClick.Add(this, &Level2::OnFirstBtnClick);
  VictoryView::OnSecondBtnClick.Add(this, &Level2::OnSecondBtnClick);
  NPCController::onNPCDead.Add(this, &Level2::OnNpcDead);
}

void Level2::OnDisable() {
  VictoryView::OnFirstBtnClick.Remove(this, &Level2::OnFirstBtnClick);
  VictoryView::OnSecondBtnClick.Remove(this, &Level2::OnSecondBtnClick);
  NPCController::onNPCDead.Remove(this, &Level2::OnNpcDead);
}

engine::Routine Level2::OnStart() {
  // Runs on the hub: this stage may go while the routine waits.
  engine::Ref<Level2> self(this);
  co_await engine::WaitForEndOfFrame();
  // The reference turns null if the stage was destroyed during the wait. Members may be touched
  // only after this check.
  if (!self) co_return;
  GameManager* hub = GameManager::Instance.Get();
  if (!hub) co_return;
  uiView = hub->UiView;
  _zombieWaves = hub->zombieWaves;

  PlaceAtMarker(EquipmentType::YellowGirl, kHeroStart);
  PlaceAtMarker(EquipmentType::CrystalRock, kCrystalStart);
  // Looked up after both placements, so that a hero from the scene and one just made at the marker
  // are found in the same way.
  person = FirstOfType(EquipmentType::YellowGirl);
  GameObject* hero = person ? person->gO.Get() : nullptr;
  if (!hero) {
    Log::Info("Level2: the scene has no hero (YellowGirl); the stage does not start");
    person = nullptr;
    co_return;
  }
  personTransform = hero->transform();

  if (NPCController* npc = hero->GetComponent<NPCController>())
    if (NPCControllerUI* panel = npc->npcControllerUi.Get()) panel->PlayByNPC();
  if (auto* rig = dynamic_cast<engine::CameraRig*>(hub->cameraRig.Get())) rig->cameraDistance = kCameraDistance;
  if (UI_Controller* hud = hub->UiController.Get()) hud->EnableInterfaces(false);
  QueueStagePopup("Protect_crystal", "Protect_crystal_desc");
  // Set only once the hero, camera and popup are handled: until then Update returns at once and a
  // hero's death is ignored.
  isInit = true;
  isPlaying = true;
}

void Level2::Update() {
  if (!isPlaying || !isInit) return;
  // Spreads the two checks over different frames of each 60: frame 120 gives 0 and tests for
  // victory, frame 121 gives 1 and tests for a fall, and frames 122 to 179 do neither.
  const int frame = engine::Time::frameCount() % kCheckFrames;
  if (frame == 1) {
    engine::Transform* hero = personTransform.Get();
    // A fall does not call Defeat here. It starts the hero's own death routine, and the stage
    // takes a loss through OnNpcDead when the death event carries the hero's record.
    if (hero && hero->position().y < kFallHeight)
      if (NPCController* npc = hero->GetComponent<NPCController>()) StartCoroutine(npc->DeathEvent(true));
  } else if (frame == 0) {
    ZombieWaves* waves = _zombieWaves.Get();
    // Both tests are needed: no live enemies alone would also be true in a pause between waves,
    // and spent waves alone would ignore enemies still standing.
    if (waves && waves->isLevelOver() && isWinCondition()) {
      GameManager* hub = GameManager::Instance.Get();
      if (Level2* stage = hub ? hub->level2.Get() : nullptr) stage->Victory();
    }
  }
}

void Level2::EndLevel() {
  // Makes a second call harmless, for example level teardown after a claim has already ended the
  // stage: the waves are told to stop once per set-up.
  if (!isInit) return;
  isInit = false;
  isPlaying = false;
  if (ZombieWaves* waves = _zombieWaves.Get()) waves->EndLevel();
}

void Level2::End(const char* event, EquipViewTypes view) {
  // Only a live stage ends, so each outcome is told once a run.
  if (!isInit || !isPlaying) return;
  // Cleared before the view is shown, so a further death or win check finds the stage decided.
  // isInit stays true because the claim handlers require it.
  isPlaying = false;
  if (FAnalytics* analytics = FAnalytics::Instance.Get()) analytics->LogEvent(event, "", "");
  if (UIView* views = uiView.Get()) views->ShowView(view);
}

void Level2::Defeat() { End("LEVEL2_DEFEAT", EquipViewTypes::Defeat); }

void Level2::Victory() { End("LEVEL2_VICTORY", EquipViewTypes::Victory); }

void Level2::OnNpcDead(std::shared_ptr<EquipmentPassport> pass) {
  // Compares the record itself, not its type, so the death of another YellowGirl does not lose the
  // stage.
  if (isInit && pass && pass == person) Defeat();
}

void Level2::OnFirstBtnClick(EquipViewTypes type) {
  // The claims belong to an ended stage; the sandbox's panels and a fight still on are not ours.
  if (!isInit || isPlaying) return;
  UIView* views = uiView.Get();
  // Runs before the view changes and clears isInit, so a repeated click is turned away by the
  // guard above.
  EndLevel();
  if ((type == EquipViewTypes::Defeat || type == EquipViewTypes::Victory) && views)
    views->ShowView(EquipViewTypes::Stages);
}

void Level2::OnSecondBtnClick(EquipViewTypes type) {
  if (!isInit || isPlaying) return;
  UIView* views = uiView.Get();
  EndLevel();
  // The type tells which panel was claimed. Any value other than Defeat or Victory still ends the
  // stage but opens nothing.
  if (type == EquipViewTypes::Defeat) {
    // Play the stage again: its own scene, loaded anew.
    if (SceneLoader* loader = SceneLoader::Instance.Get())
      loader->LoadLevel(SceneNames::Level2, true);
    else
      engine::Log::Error("Level2: no scene loader to play the stage again");
  } else if (type == EquipViewTypes::Victory && views) {
    views->ShowView(EquipViewTypes::Stages);
  }
}

bool Level2::isWinCondition() const { return ZombieWaves::LiveEnemies() == 0; }

void Level2::Reflect(engine::TypeBuilder<Level2>& t) { t.Field("uiView", &Level2::uiView); }

}  // namespace game
