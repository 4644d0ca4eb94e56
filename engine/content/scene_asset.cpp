/*
 * Builds a SceneAsset from JSON text: Parse checks the document, settles the name and lets
 * ReadObjectTree fill the tree, and the loader registered here feeds it files that Resources
 * finds. A failure at any step is logged and gives null, so a half-read scene never gets out.
 */
#include "engine/content/scene_asset.h"

#include "engine/content/content.h"
#include "engine/content/object_tree_reader.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/json/json.h"

namespace engine {

std::shared_ptr<SceneAsset> SceneAsset::Parse(std::string_view text, std::string source, std::string path) {
  Json doc;
  std::string why;
  if (!ParseJson(text, doc, why)) {
    Log::Error("{}: {}", source, why);
    return nullptr;
  }
  if (!doc.is_object()) {
    Log::Error("{}: a scene must be a JSON object", source);
    return nullptr;
  }
  auto s = std::make_shared<SceneAsset>();
  s->path_ = std::move(path);
  // Set before the objects are read, because the reader's messages name tree_.source. `source` is
  // moved from here on.
  s->tree_.source = std::move(source);
  // The name defaults to the file's stem.
  auto slash = s->path_.find_last_of('/');
  // "Scenes/Level1" gives "Level1"; a path without a slash is used whole.
  s->name_ = slash == std::string::npos ? s->path_ : s->path_.substr(slash + 1);
  if (auto it = doc.find("name"); it != doc.end()) {
    if (!it->is_string()) {
      Log::Error("{}: \"name\" must be a string", s->tree_.source);
      return nullptr;
    }
    s->name_ = it->get<std::string>();
  }
  auto objects = doc.find("objects");
  // A scene without "objects" is valid and has an empty tree.
  if (objects == doc.end()) return s;
  // No path is passed, so the scene does not join the chain of templates being read.
  if (!detail::ReadObjectTree(*objects, detail::TreeKind::Scene, s->tree_)) return nullptr;
  return s;
}

namespace detail {

void RegisterSceneAssetLoader() {
  Resources::RegisterLoader<SceneAsset>(".json", [](const std::string& path, const std::string& file) -> std::shared_ptr<SceneAsset> {
    auto text = Content::ReadText(file);
    if (!text) {
      Log::Error("cannot read {}", file);
      return nullptr;
    }
    return SceneAsset::Parse(*text, file, path);
  });
}

}  // namespace detail
}  // namespace engine
