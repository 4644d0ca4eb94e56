#pragma once

#include <string>

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Base of components whose settings come in named modes.
class ComponentBaseConfiguration : public engine::Behaviour {
 public:
  using ModeSwitchedEvent = engine::ContentEventOf<std::string>;

  /// One named setting of a set.
  template <class T>
  struct ConfigurationBase {
    std::string key;
    T value{};

    static void Reflect(engine::TypeBuilder<ConfigurationBase>& t) {
      t.Field("key", &ConfigurationBase::key).Field("value", &ConfigurationBase::value);
    }
  };

  /// Raised by nothing in the kit; content or other code may.
  ModeSwitchedEvent OnActiveModeSwitched;
  std::string ActiveMode;

  /// In the base a stored value of its own; mode sets override it to select through ActiveMode.
  virtual std::string activeMode() const { return activeModeValue; }
  virtual void SetActiveMode(const std::string& value) { activeModeValue = value; }

  static void Reflect(engine::TypeBuilder<ComponentBaseConfiguration>& t);

 private:
  std::string activeModeValue;
};

}  // namespace game
