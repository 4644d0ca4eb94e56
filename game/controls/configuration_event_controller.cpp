/*
 * Bridges a configuration's mode announcements to content events: Awake subscribes, and
 * OnModeSwitched picks the matching entry for each announcement.
 */
#include "game/controls/configuration_event_controller.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/component_base_configuration.h"

namespace game {

using namespace engine;

void ConfigurationEventController::Awake() {
  // The reference is read only here, so a Configuration assigned later is not listened to.
  if (!Configuration) {
    Log::Warning("ConfigurationEventController {}: no Configuration to listen to", name());
    return;
  }
  Configuration->OnActiveModeSwitched.AddListener([this](std::string mode) { OnModeSwitched(mode); }, this);
}

void ConfigurationEventController::OnModeSwitched(const std::string& mode) {
  Log::Info("Active mode = " + mode);
  for (ConfigurationEvent& entry : ModeEvents) {
    if (entry.name == mode) {
      entry.Event.Invoke();
      // Stopping at the first match means a second entry with the same name is not raised.
      return;
    }
  }
}

void ConfigurationEventController::ConfigurationEvent::Reflect(TypeBuilder<ConfigurationEvent>& t) {
  t.Field("name", &ConfigurationEvent::name).Field("Event", &ConfigurationEvent::Event);
}

void ConfigurationEventController::Reflect(TypeBuilder<ConfigurationEventController>& t) {
  using C = ConfigurationEventController;
  t.Field("Configuration", &C::Configuration).Field("ModeEvents", &C::ModeEvents);
}

}  // namespace game
