/*
 * Looks up vectors by key with a linear scan; the index operator builds on Find and turns its
 * empty result into zero.
 */
#include "game/controls/component_example_configuration.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

std::optional<Vector3> ComponentExampleConfiguration::Find(const std::string& key) const {
  for (const Entry& entry : Configurations)
    if (entry.key == key) return entry.value;
  Log::Error("ComponentExampleConfiguration {}: no configuration \"{}\"", name(), key);
  return std::nullopt;
}

// A stored zero vector and a missing key look alike here; Find tells them apart.
Vector3 ComponentExampleConfiguration::operator[](const std::string& key) const {
  return Find(key).value_or(Vector3::zero);
}

void ComponentExampleConfiguration::Entry::Reflect(TypeBuilder<Entry>& t) {
  t.Field("key", &Entry::key).Field("value", &Entry::value);
}

void ComponentExampleConfiguration::Reflect(TypeBuilder<ComponentExampleConfiguration>& t) {
  // Registering the base brings in its mode fields and the SetActiveMode method.
  t.Base<ComponentBaseConfiguration>().Field("Configurations", &ComponentExampleConfiguration::Configurations);
}

}  // namespace game
