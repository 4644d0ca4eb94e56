#pragma once

#include <memory>
#include <string>

#include "engine/reflect/type_info.h"

namespace engine {

/// A record of a registered type stored as JSON: { "type": "EquipmentPassport", "data": { ... } }.
/// Resources::Load<EquipmentPassport>(path) hands out the record itself.
struct DataAsset {
  std::string path;
  const TypeInfo* type = nullptr;
  std::shared_ptr<void> record;
};

namespace detail {
/// Adds the loader of data assets to the resource table.
void RegisterDataAssetLoader();
}  // namespace detail

}  // namespace engine
