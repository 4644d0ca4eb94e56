/*
 * Loads a JSON file into a record whose type is named in the file itself. The loader reads the
 * text, looks the type up in the registry, creates an empty record and fills it from "data"; a
 * failure at any of these steps is logged and yields null.
 */
#include "engine/content/data_asset.h"

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/json/json.h"
#include "engine/reflect/type_registry.h"

namespace engine::detail {

void RegisterDataAssetLoader() {
  Resources::RegisterLoader<DataAsset>(".json", [](const std::string& path, const std::string& file) -> std::shared_ptr<DataAsset> {
    auto text = Content::ReadText(file);
    if (!text) {
      Log::Error("cannot read {}", file);
      return nullptr;
    }
    auto asset = std::make_shared<DataAsset>();
    asset->path = path;
    JsonError error;
    const bool ok = ReadJson(*text, file, [&](const Json& doc, std::string& why) {
      // Anything but an object takes doc.end() here, so find is not run on an array or a number.
      auto type = doc.is_object() ? doc.find("type") : doc.end();
      if (!doc.is_object() || type == doc.end() || !type->is_string()) return why = "a data asset needs a \"type\" name", false;
      const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
      if (!info || !info->isRecord())
        return why = fmt::format("'{}' is not a registered record type", type->get<std::string>()), false;
      asset->type = info;
      asset->record = info->MakeShared();
      auto data = doc.find("data");
      // A missing "data" key is valid and leaves the record as MakeShared created it.
      if (data == doc.end()) return true;
      JsonReadContext ctx;
      if (info->ReadJson(asset->record.get(), *data, ctx)) return true;
      why = ctx.Message();
      return false;
    }, error);
    if (!ok) {
      Log::Error("{}", error.Message());
      return nullptr;
    }
    return asset;
  });
}

}  // namespace engine::detail
