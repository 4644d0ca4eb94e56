#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/object_tree.h"

namespace engine {

/// A scene file: { "name": "Level1", "objects": [ ...objects as in templates... ] }, kept under
/// content "Scenes/". Paths in references start with a root object's name ("Player/Body").
class SceneAsset {
 public:
  /// Reads a scene from text; null (logged, naming `source`) when malformed.
  static std::shared_ptr<SceneAsset> Parse(std::string_view text, std::string source, std::string path = {});

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  const ObjectTree& tree() const { return tree_; }

 private:
  std::string name_;
  std::string path_;
  ObjectTree tree_;
};

namespace detail {
/// Adds the loader of scene files to the resource table.
void RegisterSceneAssetLoader();
}  // namespace detail

}  // namespace engine
