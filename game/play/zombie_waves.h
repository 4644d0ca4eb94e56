#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// States of the wave controller. The numbers are fixed.
enum class ZombieWavesStates { None = 0, Prepare = 1, Fight = 2, Victory = 3, Defeat = 4 };

/// One enemy of the wave table.
struct ZombieWaveEnemy {
  int waveNum = 0;
  EquipmentType equipmentType = EquipmentType::None;
  /// None: the enemy comes unarmed.
  EquipmentType weapon = EquipmentType::None;
  /// Index into the sorted spawn points.
  int spawnPoint = 0;
};

/// The zombie waves of the crystal-defence stage: one wave of the table per period at the tagged spawn
/// points, each sent running at the crystal's table, with a countdown and two counters.
class ZombieWaves : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The countdown panel.
  engine::Ref<engine::GameObject> timerGO;
  /// Objects tagged "SpawnPoint", by name.
  std::vector<engine::Ref<engine::GameObject>> spawnPoints;
  engine::Ref<engine::Text> timerTxt;
  /// Waves counted so far.
  engine::Ref<engine::Text> scoreHumanTxt;
  /// Enemies of the last spawn.
  engine::Ref<engine::Text> scoreZombieTxt;
  std::vector<ZombieWaveEnemy> enemies = DefaultTable();
  ZombieWavesStates currentState = ZombieWavesStates::None;
  /// Seconds of a period.
  float prepareTime = 15;
  /// Game time at which the current period ends.
  float currentTime = 0;
  /// Waves counted so far; also the wave number of the next spawn.
  int waveCount = 0;
  /// Records of the last spawn.
  std::vector<PassportPtr> newEnemies;
  bool isPlaying = false;

  /// A wave is held back while this many enemies or more are alive.
  static constexpr int kMaxAlive = 6;
  static constexpr const char* kSpawnTag = "SpawnPoint";
  /// The table the waves run at.
  static constexpr const char* kTableName = "SM_Prop_Dwarf_Table_Small_01";

  /// The eight waves of the crystal stage.
  static std::vector<ZombieWaveEnemy> DefaultTable();
  /// Enemies in the scene registry: NPC records with a real object, the hero excepted; bodies of the
  /// dead count until they are removed.
  static int LiveEnemies();

  void Update() override;

  /// Finds the spawn points and starts the first period.
  void OnStart();
  /// Spawns at once.
  void StartFight() { SetState(ZombieWavesStates::Fight); }
  /// Every wave of the table has been counted.
  bool isLevelOver() const { return waveCount >= WaveTotal(); }
  /// Hides the countdown and stops.
  void EndLevel();
  /// Fight spawns at once; Prepare starts a new period.
  void SetState(ZombieWavesStates state);
  /// Number of waves in the table (its highest wave number + 1).
  int WaveTotal() const;

  static void Reflect(engine::TypeBuilder<ZombieWaves>& t);

 private:
  void InstantiateEnemies();
  /// Makes the enemy (and its weapon) at the spawn point; none when either is missing (logged).
  PassportPtr CreateItem(EquipmentType equipmentType, EquipmentType weapon, int spawnPoint);
  /// Sends the last spawn at the table.
  void EnableHumanFight();
  void ShowTimer();
};

}  // namespace game
