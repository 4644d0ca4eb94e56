#pragma once

#include <memory>

#include "engine/core/core.h"
#include "game/ui/arm_help.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;
class UIView;

/// The HUD controller: the clean, fight and close buttons, the periodic victory panel and the
/// fight toggle.
class UI_Controller : public engine::Behaviour {
 public:
  /// Scene objects not used by code.
  engine::Ref<engine::GameObject> scale, rotateBtn;
  engine::Ref<engine::GameObject> cleanBtn;
  /// The two faces of the fight button; exactly one is active.
  engine::Ref<engine::GameObject> fightPlay, fightPause;
  engine::Ref<engine::GameObject> closeBtn;
  engine::Ref<engine::GameObject> btnFight;
  engine::Ref<ArmHelp> _armHelp;
  /// The registry, taken from the game manager at Init.
  engine::Ref<UIView> _uiView;
  /// Item notifications received; never reset.
  int objCnt = 0;
  /// Game time before which the periodic victory panel may not appear.
  static inline float victoryLastShowTime = 0;
  /// False while the last open/close notice of the registry was an open.
  bool canShowView = true;
  bool isInit = false;
  float timer = 0;

  /// Seconds between periodic victory panels.
  static constexpr float kVictoryPause = 45.0f;
  /// Frames between periodic victory checks.
  static constexpr int kVictoryCheckFrames = 300;

  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { victoryLastShowTime = 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Init();
  void Fight();
  void EnableInterfaces(bool enable);
  void ShowInventory();
  void ShowShop(bool show);
  void ShowVictory();
  void HideSpin();

  void OnEquipmentChange(std::shared_ptr<EquipmentPassport> pass);
  void OnSimpleViewOpened(bool isOpened);
  void IsUnderControl(bool does);

  static void Reflect(engine::TypeBuilder<UI_Controller>& t);
};

}  // namespace game
