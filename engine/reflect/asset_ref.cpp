/*
 * Routes asset loads through one process-wide function pointer that is installed at run time.
 */
#include "engine/reflect/asset_ref.h"

#include <atomic>

#include "engine/core/log.h"

namespace engine::detail {
namespace {
std::atomic<AssetLoadFn> loader{nullptr};
}

void SetAssetLoader(AssetLoadFn fn) { loader.store(fn); }

std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) {
  // Read once, so the pointer tested is the one called even if SetAssetLoader swaps it.
  AssetLoadFn fn = loader.load();
  if (!fn) {
    Log::Error("cannot load asset {}: no content loader is installed", path);
    return nullptr;
  }
  return fn(type, path);
}

}  // namespace engine::detail
