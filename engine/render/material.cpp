#include "engine/render/material.h"

namespace engine {

float Material::GetFloat(std::string_view property) const {
  const auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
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

std::shared_ptr<Material> Material::Instantiate() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace engine
