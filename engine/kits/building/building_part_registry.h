#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/world.h"

namespace engine {

/// Name of the physics layer placed parts are put on (named in the content's physics settings).
inline constexpr const char* kBuildingPartLayerName = "BuildingPart";

/// The building parts a world knows: templates by part name.
class BuildingPartRegistry final : public WorldModule {
 public:
  explicit BuildingPartRegistry(World&) {}

  /// The current world's registry.
  static BuildingPartRegistry& Current() { return World::Current().Module<BuildingPartRegistry>(); }

  /// Registers (or replaces) a part; a null template is logged and ignored.
  void Register(const std::string& name, std::shared_ptr<Template> part);
  /// Registers a part from a template resource ("Templates/Wall"); false (logged) when it does not load.
  bool RegisterResource(const std::string& name, const std::string& templatePath);
  /// The part's template, or null.
  std::shared_ptr<Template> Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  /// Part names in name order.
  std::vector<std::string> names() const;
  void Clear() { parts_.clear(); }

 private:
  std::map<std::string, std::shared_ptr<Template>, std::less<>> parts_;
};

}  // namespace engine
