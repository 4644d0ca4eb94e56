#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"
#include "game/ui/arm_help.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// The HUD controller. Not built yet.
class UI_Controller : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> closeBtn;
  engine::Ref<ArmHelp> _armHelp;
  void Init() { NotBuilt("UI_Controller::Init"); }

  static void Reflect(engine::TypeBuilder<UI_Controller>& t);
};

}  // namespace game
