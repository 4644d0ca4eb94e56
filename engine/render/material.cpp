/*
 * Keeps named floats, colours and texture tilings in separate maps, so one name can exist in each.
 * Getters return a default for a missing name without inserting it, which keeps HasFloat and
 * HasColor accurate. Setters overwrite or add an entry.
 */
#include "engine/render/material.h"

namespace engine {

float Material::GetFloat(std::string_view property) const {
  const auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  // The map's transparent comparator searches by string_view directly; a std::string is built only
  // when a new key is inserted.
  const auto it = floats_.find(property);
  if (it != floats_.end()) it->second = value;
  else floats_.emplace(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
  const auto it = colors_.find(property);
  return it == colors_.end() ? Color::black : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
  const auto it = colors_.find(property);
  if (it != colors_.end()) it->second = value;
  else colors_.emplace(std::string(property), value);
}

// Creates a missing entry with default tiling, so setting only the offset leaves the scale at (1,
// 1).
Material::TextureTiling& Material::Tiling(std::string_view property) {
  const auto it = tilings_.find(property);
  return it != tilings_.end() ? it->second : tilings_.emplace(std::string(property), TextureTiling{}).first->second;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
  const auto it = tilings_.find(property);
  return it == tilings_.end() ? TextureTiling{}.offset : it->second.offset;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) { Tiling(property).offset = offset; }

Vector2 Material::GetTextureScale(std::string_view property) const {
  const auto it = tilings_.find(property);
  return it == tilings_.end() ? TextureTiling{}.scale : it->second.scale;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) { Tiling(property).scale = scale; }

std::shared_ptr<Material> Material::Instantiate() const {
  // The copy constructor duplicates the property maps, so later edits to either material don't
  // reach the other. Copying an instance appends the suffix again.
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace engine
