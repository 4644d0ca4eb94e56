/*
 * Describes the building components to the reflection system, so their values can be reached by
 * name. Each Reflect lists stored members as fields and accessor pairs as properties, and
 * RegisterBuildingTypes enters all the types in the registry.
 */
#include "engine/kits/building/building_registry.h"

#include <mutex>

#include "engine/content/template.h"
#include "engine/kits/building/building_placer.h"
#include "engine/kits/building/mobile_build_controls.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void BuildingPart::Reflect(TypeBuilder<BuildingPart>& t) { t.Field("partName", &BuildingPart::partName); }

void BuildingPlacer::Reflect(TypeBuilder<BuildingPlacer>& t) {
  t.Field("parts", &BuildingPlacer::parts)
      .Field("snapToGrid", &BuildingPlacer::snapToGrid)
      .Field("gridSize", &BuildingPlacer::gridSize)
      .Field("mode", &BuildingPlacer::mode_);
  // Writes through these properties run the normal setters. Setting "selectedPart" therefore also
  // switches to Place mode, and an unknown name leaves both the selection and the mode alone.
  // "placedCount" has no setter.
  t.Property("mode", &BuildingPlacer::mode, &BuildingPlacer::SetMode)
      .Property("selectedPart", &BuildingPlacer::selectedPart, [](BuildingPlacer& p, const std::string& name) { p.SelectPart(name); })
      .Property("placedCount", &BuildingPlacer::placedCount);
}

void MobileBuildControls::Reflect(TypeBuilder<MobileBuildControls>& t) {
  t.Field("visible", &MobileBuildControls::visible_);
  // Named sets raise onVisibilityChanged like SetVisible.
  t.Property("visible", &MobileBuildControls::isVisible, &MobileBuildControls::SetVisible);
}

void RegisterBuildingTypes() {
  static std::once_flag once;
  // The flag makes repeated or concurrent calls register the types a single time; a concurrent
  // caller waits until the first has finished.
  std::call_once(once, [] {
    TypeRegistry::RegisterEnum<BuildMode>("BuildMode",
                                          {{"None", BuildMode::None}, {"Place", BuildMode::Place}, {"Destroy", BuildMode::Destroy}});
    TypeRegistry::Register<BuildingPartEntry>("BuildingPartEntry", [](TypeBuilder<BuildingPartEntry>& t) {
      t.Field("name", &BuildingPartEntry::name).Field("part", &BuildingPartEntry::part);
    });
    TypeRegistry::Register<BuildingPart>("BuildingPart");
    TypeRegistry::Register<BuildingPlacer>("BuildingPlacer");
    TypeRegistry::Register<MobileBuildControls>("MobileBuildControls");
  });
}

}  // namespace engine

