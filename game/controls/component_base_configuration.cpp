#include "game/controls/component_base_configuration.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void ComponentBaseConfiguration::Reflect(TypeBuilder<ComponentBaseConfiguration>& t) {
  using C = ComponentBaseConfiguration;
  t.Field("OnActiveModeSwitched", &C::OnActiveModeSwitched)
      .Field("ActiveMode", &C::ActiveMode)
      // Virtual both ways, so named access and content calls reach a mode set's own selection.
      .Property("activeMode", &C::activeMode, [](C& self, const std::string& v) { self.SetActiveMode(v); })
      .Method("SetActiveMode", &C::SetActiveMode);
}

}  // namespace game
