/*
 * Runs a timed series of enemy waves. OnStart collects the spawn points and opens a Prepare
 * period; Update counts it down and switches to Fight, which spawns the rows of the table whose
 * wave number equals waveCount and sends them at the target. While waves remain, the spawn step
 * itself returns the controller to Prepare. The state, currentTime and waveCount drive the whole
 * cycle, and a wave that finds too many enemies alive is tried again a period later.
 */
#include "game/play/zombie_waves.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_enemy.h"
#include "game/services/f_analytics.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Vector3;

namespace {

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

// Puts an item's real object at the spot, its agent along with it.
void PlaceAt(GameObject* real, Vector3 spot) {
  real->transform()->SetPosition(spot);
  // The agent is warped as well so that its own position on the mesh agrees with the transform.
  if (auto* agent = real->GetComponent<engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled()) agent->Warp(spot);
}

// The enemy is put back on its spawn point once its creation has settled at the end of the frame.
engine::Routine PlaceAtEndOfFrame(engine::Ref<GameObject> real, Vector3 spot) {
  // The object is held by reference across the wait, so one destroyed in the meantime is skipped.
  co_await engine::WaitForEndOfFrame();
  if (GameObject* go = real.Get()) PlaceAt(go, spot);
}

// The real object of a fresh live item of the record, in the level's scene container.
GameObject* CreateLive(EquipmentType type, std::shared_ptr<EquipmentPassport>* made) {
  // Each link from the system to the container and the record may be missing; any gap logs an
  // error and yields null.
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  LoaderEquipment* loader = sys ? sys->loaderEquipment.Get() : nullptr;
  EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
  auto record = ext ? ext->GetEquipmentByType(type) : nullptr;
  if (!container || !record) {
    Log::Error("ZombieWaves: {} {}; skipped", container ? "no catalogue record of" : "no level items for",
               ToString(type));
    return nullptr;
  }
  GameObject* vo = loader->CreateEquipment(record, true, container->transform(), true);
  Equipment* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
  if (!eq || !eq->equipment) return nullptr;
  // Callers that need no record pass null for `made`, as the weapon's creation does.
  if (made) *made = eq->equipment;
  return eq->equipment->gO.Get();
}

// What the waves run at: the table, else the crystal.
engine::Transform* WaveTarget() {
  if (GameObject* table = GameObject::Find(ZombieWaves::kTableName)) return table->transform();
  if (EnvObjectManager* registry = EnvObjectManager::Instance.Get())
    for (const auto& p : registry->scenePassports)
      if (p && p->equipmentType == EquipmentType::CrystalRock)
        if (GameObject* crystal = p->gO.Get()) {
          Log::Warning("ZombieWaves: no {}; the wave runs at the crystal", ZombieWaves::kTableName);
          return crystal->transform();
        }
  Log::Warning("ZombieWaves: neither {} nor a crystal in the scene; the wave wanders", ZombieWaves::kTableName);
  return nullptr;
}

}  // namespace

// Each row holds wave number, enemy, weapon and spawn point index. Waves run from 0 to 7 and the
// highest index is 3, so the full table needs four tagged spawn points.
std::vector<ZombieWaveEnemy> ZombieWaves::DefaultTable() {
  using T = EquipmentType;
  constexpr T Z = T::ZombieOstrelle;
  constexpr T N = T::None;
  return {
      {0, Z, N, 0}, {0, Z, N, 1},
      {1, Z, N, 0}, {1, Z, T::Sword_Small_03, 1},
      {2, Z, N, 0}, {2, Z, N, 1}, {2, Z, T::Sword_Small_03, 2},
      {3, Z, N, 0}, {3, Z, N, 1}, {3, T::Big_Ork, N, 2},
      {4, Z, N, 0}, {4, Z, N, 1}, {4, Z, N, 2}, {4, T::BarbarianGiant, N, 3},
      {5, Z, N, 0}, {5, Z, N, 1}, {5, Z, N, 2}, {5, T::MutantGuy, N, 3},
      {6, Z, N, 0}, {6, Z, N, 1}, {6, Z, N, 2}, {6, Z, N, 3},
      {7, Z, N, 0}, {7, Z, N, 1}, {7, Z, N, 2}, {7, T::RedDemon, N, 3},
  };
}

int ZombieWaves::LiveEnemies() {
  EnvObjectManager* registry = EnvObjectManager::Instance.Get();
  if (!registry) return 0;
  int count = 0;
  for (const auto& p : registry->scenePassports)
    if (p && p->equipmentCategory == EquipmentCategory::NPC && p->gO.Get() &&
        p->equipmentType != EquipmentType::YellowGirl)
      ++count;
  return count;
}

// Starting at -1 makes an empty table give 0 waves, which isLevelOver reads as finished; the
// default table gives 7 + 1 = 8.
int ZombieWaves::WaveTotal() const {
  int highest = -1;
  for (const ZombieWaveEnemy& e : enemies) highest = std::max(highest, e.waveNum);
  return highest + 1;
}

void ZombieWaves::OnStart() {
  spawnPoints.clear();
  std::vector<GameObject*> found = GameObject::FindGameObjectsWithTag(kSpawnTag);
  // The table's indices refer to this order. Names compare as plain text, so a name ending in 10
  // sorts before the same name ending in 2; equal names keep the order in which they were found.
  std::stable_sort(found.begin(), found.end(), [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
  for (GameObject* go : found) spawnPoints.emplace_back(go);
  if (GameObject* panel = timerGO.Get()) panel->SetActive(true);
  SetText(scoreHumanTxt, "0");
  SetText(scoreZombieTxt, "0");
  waveCount = 0;
  currentState = ZombieWavesStates::Prepare;
  isPlaying = true;
  currentTime = engine::Time::time() + prepareTime;
}

void ZombieWaves::Update() {
  if (!isPlaying || currentState != ZombieWavesStates::Prepare) return;
  // While waves remain, this call ends back in Prepare with a new currentTime, so the timer drawn
  // next already shows the new period.
  if (currentTime <= engine::Time::time()) SetState(ZombieWavesStates::Fight);
  ShowTimer();
}

void ZombieWaves::ShowTimer() {
  // Past the last period the countdown stays at zero.
  const float left = std::max(0.0f, currentTime - engine::Time::time());
  // Rounded to the nearest second: 14.6 s left shows 00:15, and 0.4 s shows 00:00 shortly before
  // the wave comes.
  SetText(timerTxt, fmt::format("00:{:02}", std::lround(left)));
}

// Only the countdown and the updates stop; enemies already in the scene and the wave count stay as
// they are.
void ZombieWaves::EndLevel() {
  if (GameObject* panel = timerGO.Get()) panel->SetActive(false);
  isPlaying = false;
}

void ZombieWaves::SetState(ZombieWavesStates state) {
  // Stored before the spawn, because InstantiateEnemies may set Prepare again; storing it
  // afterwards would leave the controller in Fight and halt the countdown.
  currentState = state;
  if (state == ZombieWavesStates::Fight) {
    InstantiateEnemies();
  } else if (state == ZombieWavesStates::Prepare) {
    currentTime = engine::Time::time() + prepareTime;
  }
}

void ZombieWaves::InstantiateEnemies() {
  // The limit is tested before the spawn and does not cap the total: with 5 alive, a wave of 4
  // still comes and makes 9.
  if (LiveEnemies() < kMaxAlive) {
    newEnemies.clear();
    // Rows that could not be made are left out, so the enemy counter shows those really spawned.
    for (const ZombieWaveEnemy& e : enemies)
      if (e.waveNum == waveCount)
        if (PassportPtr made = CreateItem(e.equipmentType, e.weapon, e.spawnPoint)) newEnemies.push_back(made);
    EnableHumanFight();
    if (FAnalytics* analytics = FAnalytics::Instance.Get()) analytics->LogEvent("Zombie_wave", "count", waveCount);
    // Raised only after the spawn and the analytics event, which both use the zero-based number;
    // the text below then shows 1 for wave 0. A held-back wave does not get here and keeps its
    // number.
    ++waveCount;
    SetText(scoreHumanTxt, std::to_string(waveCount));
    SetText(scoreZombieTxt, std::to_string(newEnemies.size()));
  } else {
    Log::Info("ZombieWaves: {} enemies alive; wave {} waits a period", LiveEnemies(), waveCount);
  }
  // After the last wave the controller stays in Fight and the countdown stops.
  if (waveCount < WaveTotal()) {
    // With the default table the eighth spawn makes waveCount 8, which is no longer below the
    // total, so no further period begins.
    currentState = ZombieWavesStates::Prepare;
    currentTime = engine::Time::time() + prepareTime;
  }
}

// A bad index or a destroyed spawn point costs only this enemy; the rest of the wave goes on. A
// weapon that cannot be made does not cancel its enemy, whose record is still returned.
ZombieWaves::PassportPtr ZombieWaves::CreateItem(EquipmentType equipmentType, EquipmentType weapon, int spawnPoint) {
  GameObject* point = spawnPoint >= 0 && static_cast<size_t>(spawnPoint) < spawnPoints.size()
                          ? spawnPoints[static_cast<size_t>(spawnPoint)].Get()
                          : nullptr;
  if (!point) {
    Log::Error("ZombieWaves: no spawn point {} ({} tagged {}); {} of wave {} skipped", spawnPoint, spawnPoints.size(),
               kSpawnTag, ToString(equipmentType), waveCount);
    return nullptr;
  }
  const Vector3 spot = point->transform()->position();
  PassportPtr record;
  GameObject* enemy = CreateLive(equipmentType, &record);
  if (!enemy) return nullptr;
  enemy->SetName(std::string(ToString(equipmentType)));
  PlaceAt(enemy, spot);
  // The enemy takes the weapon on contact.
  if (weapon != EquipmentType::None)
    if (GameObject* arm = CreateLive(weapon, nullptr)) PlaceAt(arm, spot);
  // Placed a second time at the end of the frame, since creation may still move the enemy after
  // the placement above.
  StartCoroutine(PlaceAtEndOfFrame(engine::Ref<GameObject>(enemy), spot));
  return record;
}

void ZombieWaves::EnableHumanFight() {
  // Looked up once for the whole wave, and not at all for an empty one, which also avoids a
  // needless warning.
  engine::Transform* target = newEnemies.empty() ? nullptr : WaveTarget();
  for (const PassportPtr& p : newEnemies) {
    GameObject* go = p ? p->gO.Get() : nullptr;
    NPCController* npc = go ? go->GetComponent<NPCController>() : nullptr;
    if (!npc) continue;
    if (NPCEnemy* brain = npc->npcEnemy.Get()) {
      brain->nearDistance = 3;
      brain->farDistance = 6;
    }
    // Set before the target check, so enemies are marked hostile even when there is nothing to run
    // at.
    npc->SetEnemyStatus(true);
    if (!target) continue;
    npc->targetToAttack = target;
    npc->targetToWalk = target;
    if (engine::NavMeshAgent* agent = npc->agent.Get()) agent->SetSpeed(npc->runSpeed);
    npc->SetStatus(NPCStatus::GotoTarget);
  }
}

// The wave table is not registered here; it comes from DefaultTable through the field's
// initialiser.
void ZombieWaves::Reflect(engine::TypeBuilder<ZombieWaves>& t) {
  using Z = ZombieWaves;
  t.Field("timerGO", &Z::timerGO)
      .Field("timerTxt", &Z::timerTxt)
      .Field("scoreHumanTxt", &Z::scoreHumanTxt)
      .Field("scoreZombieTxt", &Z::scoreZombieTxt)
      .Field("prepareTime", &Z::prepareTime);
}

}  // namespace game
