/*
 * Turns a JSON sprite descriptor into a Sprite that shares its loaded texture, and registers the
 * loaders that do so by resource path. Loading runs in stages: the JSON is parsed and its values
 * checked, the texture is found and loaded, and last the rect is tested against the texture's real
 * size. The two number readers report a fault through a string, which ends up in the single error
 * line logged for the file.
 */
#include "engine/render/sprite_asset.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/json/json.h"
#include "engine/render/texture_2d.h"

namespace engine {
namespace {

// Last part of a resource path: "Sprites/Icons/IconStar" gives "IconStar".
std::string BaseName(const std::string& path) {
  // A path without a slash is returned whole.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A number member of `j`; `fallback` when absent and optional, else `why` is set.
bool ReadNumber(const Json& j, const char* key, float& out, bool optional, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (!optional) why = fmt::format("\"{}\" is missing", key);
    // When an optional member is absent, out is left alone, so the default the caller stored there
    // stays in force.
    return optional;
  }
  if (!it->is_number()) {
    why = fmt::format("\"{}\" must be a number, got {}", key, it->type_name());
    return false;
  }
  const double v = it->get<double>();
  // The test is made after narrowing to float: 1e39 is finite as a double but infinite as a float,
  // and is refused.
  if (!std::isfinite(static_cast<float>(v))) {
    why = fmt::format("\"{}\" is out of range: {}", key, v);
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

// An object member of `j` holding the given number members.
bool ReadNumbers(const Json& j, const char* key, std::initializer_list<std::pair<const char*, float*>> members,
                 bool optional, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (!optional) why = fmt::format("\"{}\" is missing", key);
    return optional;
  }
  if (!it->is_object()) {
    why = fmt::format("\"{}\" must be an object, got {}", key, it->type_name());
    return false;
  }
  // The members are required even when the object itself is optional: a pivot with just x fails,
  // with the key put before the reason as in: pivot: "y" is missing.
  for (const auto& [name, out] : members) {
    if (!ReadNumber(*it, name, *out, false, why)) {
      why = fmt::format("{}: {}", key, why);
      return false;
    }
  }
  return true;
}

}  // namespace

std::shared_ptr<Sprite> LoadSpriteFile(const std::string& file, std::string name) {
  Json doc;
  JsonError error;
  std::string texturePath;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  const bool read = ReadJsonFile(file, doc, error) && InterpretJson(doc, file, [&](const Json& j, std::string& why) {
    if (!j.is_object()) {
      why = "expected an object with \"texture\" and \"rect\"";
      return false;
    }
    auto tex = j.find("texture");
    if (tex == j.end() || !tex->is_string() || tex->get_ref<const std::string&>().empty()) {
      why = "\"texture\" must name a texture";
      return false;
    }
    texturePath = tex->get<std::string>();
    // The extension is dropped because it is added again for the file check below:
    // "Sprites/Atlas.png" becomes "Sprites/Atlas".
    if (texturePath.ends_with(".png")) texturePath.resize(texturePath.size() - 4);
    // Evaluation stops at the first reader that fails, so why describes that fault and is not
    // overwritten by a later one.
    if (!ReadNumbers(j, "rect", {{"x", &rect.x}, {"y", &rect.y}, {"width", &rect.width}, {"height", &rect.height}},
                     false, why) ||
        !ReadNumbers(j, "pivot", {{"x", &pivot.x}, {"y", &pivot.y}}, true, why) ||
        !ReadNumber(j, "pixelsPerUnit", pixelsPerUnit, true, why))
      return false;
    if (rect.width <= 0 || rect.height <= 0) {
      why = fmt::format("rect has a size of {}x{}; it needs a positive width and height", rect.width, rect.height);
      return false;
    }
    if (!(pixelsPerUnit > 0)) {
      why = fmt::format("pixelsPerUnit must be positive, got {}", pixelsPerUnit);
      return false;
    }
    return true;
  }, error);
  if (!read) {
    Log::Error("{}", error.Message());
    return nullptr;
  }

  // Checked here so a missing texture is one line naming the descriptor.
  std::error_code ec;
  // With the error code overload a file system failure does not throw; it counts as not found.
  if (!std::filesystem::is_regular_file(Content::FileOf(texturePath, ".png"), ec)) {
    Log::Error("{}: texture {} not found", file, texturePath);
    return nullptr;
  }
  auto texture = Resources::Load<Texture2D>(texturePath);
  if (!texture) {
    Log::Error("{}: texture {} does not load", file, texturePath);
    return nullptr;
  }
  // A rect may touch the far edges: x 192 with width 64 ends at 256, which fits a texture 256
  // pixels wide.
  if (rect.x < 0 || rect.y < 0 || rect.xMax() > static_cast<float>(texture->width()) ||
      rect.yMax() > static_cast<float>(texture->height())) {
    Log::Error("{}: rect ({}, {}, {}x{}) falls outside the {}x{} texture {}", file, rect.x, rect.y, rect.width,
               rect.height, texture->width(), texture->height(), texturePath);
    return nullptr;
  }
  return Sprite::Create(std::move(name), texturePath, rect, pivot, pixelsPerUnit, std::move(texture));
}

void RegisterSpriteLoaders() {
  // The flag lets the registration run once per process; later calls return without registering
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    Resources::RegisterLoader<Texture2D>(".png", [](const std::string& path, const std::string& file) {
      return Texture2D::FromPngFile(file, BaseName(path));
    });
    Resources::RegisterLoader<Sprite>(".sprite.json", [](const std::string& path, const std::string& file) {
      return LoadSpriteFile(file, BaseName(path));
    });
  });
}

}  // namespace engine
