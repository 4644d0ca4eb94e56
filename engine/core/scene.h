#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A handle to a scene held by the world; stays valid to compare after the scene is unloaded.
struct Scene {
  int handle = 0;

  bool IsValid() const;
  bool isLoaded() const;
  const std::string& name() const;
  const std::string& path() const;
  int buildIndex() const;
  int rootCount() const;
  /// The scene's root objects in order.
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(Scene a, Scene b) { return a.handle == b.handle; }
};

}  // namespace engine
