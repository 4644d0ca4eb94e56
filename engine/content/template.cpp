/*
 * Turns JSON text into a Template and registers the loader that feeds .json files to it. Parse
 * hands out an object only after the text, the tree and the root check have all passed; each
 * failure gives null.
 */
#include "engine/content/template.h"

#include "engine/content/content.h"
#include "engine/content/object_tree_reader.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/json/json.h"

namespace engine {

std::shared_ptr<Template> Template::Parse(std::string_view text, std::string source, std::string path) {
  Json doc;
  std::string why;
  if (!ParseJson(text, doc, why)) {
    Log::Error("{}: {}", source, why);
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->path_ = std::move(path);
  t->tree_.source = std::move(source);
  if (!detail::ReadObjectTree(doc, detail::TreeKind::Template, t->tree_, t->path_)) return nullptr;
  // name() reads the first node without a check, so a template with an empty tree must not get
  // out.
  if (t->tree_.nodes.empty()) {
    Log::Error("{}: the template has no object", t->tree_.source);
    return nullptr;
  }
  return t;
}

namespace detail {

void RegisterTemplateLoader() {
  Resources::RegisterLoader<Template>(".json", [](const std::string& path, const std::string& file) -> std::shared_ptr<Template> {
    auto text = Content::ReadText(file);
    if (!text) {
      Log::Error("cannot read {}", file);
      return nullptr;
    }
    return Template::Parse(*text, file, path);
  });
}

}  // namespace detail
}  // namespace engine
