/*
 * Maps names to shared building part templates, supplied directly or loaded from a resource path.
 * Both ways of adding go through Register, which rejects an empty name or a null template.
 */
#include "engine/kits/building/building_part_registry.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine {

void BuildingPartRegistry::Register(const std::string& name, std::shared_ptr<Template> part) {
  if (name.empty() || !part) {
    Log::Error("building: part '{}' needs a name and a template", name);
    return;
  }
  // A name already in use gets the new template; holders of the old one keep it alive through
  // their shared pointers.
  parts_[name] = std::move(part);
}

bool BuildingPartRegistry::RegisterResource(const std::string& name, const std::string& templatePath) {
  auto part = Resources::Load<Template>(templatePath);
  if (!part) {
    Log::Error("building: part '{}' has no template at {}", name, templatePath);
    return false;
  }
  Register(name, std::move(part));
  return true;
}

std::shared_ptr<Template> BuildingPartRegistry::Find(std::string_view name) const {
  auto it = parts_.find(name);
  // An unknown name gives null without logging, so callers must check.
  return it == parts_.end() ? nullptr : it->second;
}

std::vector<std::string> BuildingPartRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, part] : parts_) out.push_back(name);
  return out;
}

}  // namespace engine
