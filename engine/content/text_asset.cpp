/*
 * Registers one loader, for both .txt and .json files, that wraps a file's text unparsed in a
 * TextAsset.
 */
#include "engine/content/text_asset.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine::detail {

void RegisterTextAssetLoader() {
  auto load = [](const std::string& path, const std::string& file) -> std::shared_ptr<TextAsset> {
    auto text = Content::ReadText(file);
    if (!text) {
      Log::Error("cannot read {}", file);
      return nullptr;
    }
    // The asset keeps the resource path, not the name of the file that was read.
    return std::make_shared<TextAsset>(TextAsset{path, std::move(*text)});
  };
  Resources::RegisterLoader<TextAsset>(".txt", load);
  Resources::RegisterLoader<TextAsset>(".json", load);
}

}  // namespace engine::detail
