#pragma once

#include <string>

namespace engine {

/// Raw text of a .txt or .json file.
struct TextAsset {
  std::string path;
  std::string text;
};

namespace detail {
/// Adds the loader of text assets to the resource table.
void RegisterTextAssetLoader();
}  // namespace detail

}  // namespace engine
