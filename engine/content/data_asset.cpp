#include "engine/content/data_asset.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/reflect/json_text.h"

namespace engine::detail {

void RegisterDataAssetLoader() {
  Resources::RegisterLoader<DataAsset>(".json", [](const std::string& path, const std::string& file) -> std::shared_ptr<DataAsset> {
    auto text = Content::ReadText(file);
    if (!text) {
      Log::Error("cannot read {}", file);
      return nullptr;
    }
    Json doc;
    std::string why;
    if (!JsonText::Parse(*text, doc, why)) {
      Log::Error("{}: {}", file, why);
      return nullptr;
    }
    auto type = doc.is_object() ? doc.find("type") : doc.end();
    if (!doc.is_object() || type == doc.end() || !type->is_string()) {
      Log::Error("{}: a data asset needs a \"type\" name", file);
      return nullptr;
    }
    const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
    if (!info || !info->isRecord()) {
      Log::Error("{}: '{}' is not a registered record type", file, type->get<std::string>());
      return nullptr;
    }
    auto asset = std::make_shared<DataAsset>();
    asset->path = path;
    asset->type = info;
    asset->record = info->MakeShared();
    auto data = doc.find("data");
    if (data != doc.end()) {
      JsonReadContext ctx;
      if (!info->ReadJson(asset->record.get(), *data, ctx)) {
        Log::Error("{}: {}", file, ctx.Message());
        return nullptr;
      }
    }
    return asset;
  });
}

}  // namespace engine::detail
