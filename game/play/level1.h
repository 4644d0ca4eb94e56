#pragma once

#include "engine/core/core.h"
#include "game/ui/ui_view.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// The sandbox stage: decides what follows the victory panel's two claims.
class Level1 : public engine::Behaviour {
 public:
  engine::Ref<UIView> uiView;
  /// The sandbox stage is running.
  bool isInit = false;

  void OnEnable() override;
  void OnDisable() override;

  /// Level loading: takes the hub's view registry and goes live.
  void OnStart();
  /// Level teardown.
  void EndLevel() { isInit = false; }
  /// After the plain claim: the lucky spin when it can be shown, else an interstitial when one is ready.
  void OnFirstBtnClick(EquipViewTypes type);
  /// After the double claim: the lucky spin.
  void OnSecondBtnClick(EquipViewTypes type);

  static void Reflect(engine::TypeBuilder<Level1>& t);
};

}  // namespace game
