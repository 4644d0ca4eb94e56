#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/json/json.h"

namespace engine {

/// Writes live objects as a scene file the scene reader takes back: names, layers, tags, active
/// flags, local poses, children, and every registered component with its stored fields.
///
/// Every object and component gets an "id"; a reference to one of them is written as {"ref": id}.
/// A reference to something outside the written objects, or to something destroyed, is written as
/// none (and logged). Components of unregistered types are left out (and logged), as copies do.
class SceneWriter {
 public:
  /// A scene document { "name": name, "objects": [ ...roots... ] }.
  static Json Write(const std::string& name, const std::vector<GameObject*>& roots);
  /// The scene's root objects, under the scene's name.
  static Json Write(Scene scene);
  /// The document as indented text.
  static std::string WriteText(Scene scene);
};

}  // namespace engine
