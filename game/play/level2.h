#pragma once

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/ui/ui_view.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;
class ZombieWaves;

/// Queues a Simple popup with the crystal-stage picture, the texts of the two keys and a Close button.
void QueueStagePopup(const std::string& titleKey, const std::string& bodyKey);

/// The crystal-defence stage: the player steers the scene's hero while the waves attack; victory when
/// every wave is spent and no enemy is left, defeat when the hero dies or falls or the crystal breaks.
class Level2 : public engine::Behaviour {
 public:
  engine::Ref<ZombieWaves> _zombieWaves;
  /// The hero's item record.
  std::shared_ptr<EquipmentPassport> person;
  engine::Ref<engine::Transform> personTransform;
  /// The stage is set up and its claim buttons are live.
  bool isInit = false;
  /// Victory and defeat are still open.
  bool isPlaying = false;
  engine::Ref<UIView> uiView;

  /// Below this height the hero has fallen out of the world.
  static constexpr float kFallHeight = -4.5f;
  /// Frames between the stage's checks.
  static constexpr int kCheckFrames = 60;
  /// Follow distance of the camera rig on the hero.
  static constexpr float kCameraDistance = 7.0f;
  /// Scene objects where the hero and the crystal are made when the scene brings neither.
  static constexpr const char* kHeroStart = "HeroStart";
  static constexpr const char* kCrystalStart = "CrystalStart";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// The stage set-up, started by level loading; it waits for the end of the frame first.
  engine::Routine OnStart();
  /// Level teardown and the claims: the stage and the waves stop.
  void EndLevel();
  void Defeat();
  void Victory();
  /// The NPCs' death event: the hero's death loses the stage.
  void OnNpcDead(std::shared_ptr<EquipmentPassport> pass);
  /// After the plain claim of an ended stage: the stage list.
  void OnFirstBtnClick(EquipViewTypes type);
  /// After the double claim of an ended stage: a lost stage is played again, a won one shows the list.
  void OnSecondBtnClick(EquipViewTypes type);
  /// No enemy is left in the scene (bodies count until they are removed).
  bool isWinCondition() const;

  static void Reflect(engine::TypeBuilder<Level2>& t);

 private:
  /// The stage ends with the view shown, once per run.
  void End(const char* event, EquipViewTypes view);
};

}  // namespace game
