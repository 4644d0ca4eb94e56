#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "game/controls/component_base_configuration.h"

namespace game {

/// An example mode set: one vector per named setting.
class ComponentExampleConfiguration : public ComponentBaseConfiguration {
 public:
  /// One named vector.
  struct Entry : ConfigurationBase<engine::Vector3> {
    static void Reflect(engine::TypeBuilder<Entry>& t);
  };

  std::vector<Entry> Configurations;

  /// The vector of the first entry with this key. A missing key is a content error: it is logged
  /// and the result is empty.
  std::optional<engine::Vector3> Find(const std::string& key) const;
  /// The vector of the first entry with this key; a missing key logs and gives the zero vector.
  engine::Vector3 operator[](const std::string& key) const;

  static void Reflect(engine::TypeBuilder<ComponentExampleConfiguration>& t);
};

}  // namespace game
