#include "game/controls/component_base_configuration.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void ComponentBaseConfiguration::Reflect(TypeBuilder<ComponentBaseConfiguration>& t) {
  t.Field("OnActiveModeSwitched", &ComponentBaseConfiguration::OnActiveModeSwitched)
      .Field("ActiveMode", &ComponentBaseConfiguration::ActiveMode);
}

}  // namespace game
