#pragma once

#include <string>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class ComponentBaseConfiguration;

/// Raises a content event per mode name that its configuration announces.
class ConfigurationEventController : public engine::Behaviour {
 public:
  /// The event of one mode name.
  struct ConfigurationEvent {
    std::string name;
    engine::ContentEvent Event;
    static void Reflect(engine::TypeBuilder<ConfigurationEvent>& t);
  };

  engine::Ref<ComponentBaseConfiguration> Configuration;
  std::vector<ConfigurationEvent> ModeEvents;

  /// Logs the mode, then raises the first entry named exactly so; nothing when none is.
  void OnModeSwitched(const std::string& mode);

  /// Listens to the configuration's mode switches for as long as this component lives.
  void Awake() override;
  static void Reflect(engine::TypeBuilder<ConfigurationEventController>& t);
};

}  // namespace game
