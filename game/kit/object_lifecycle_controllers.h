#pragma once

#include <memory>

#include "engine/content/template.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Reads and switches its own object's active flag (for content calls).
class ObjectActiveController : public engine::Behaviour {
 public:
  bool Active() const;
  void SetActive(bool value);

  static void Reflect(engine::TypeBuilder<ObjectActiveController>& t);
};

/// Destroys objects named by content calls.
class ObjectDestroyController : public engine::Behaviour {
 public:
  void Destroy(engine::Object* target);
  /// Destroys every direct child's object (at the end of the frame).
  void DestroyChildren();

  static void Reflect(engine::TypeBuilder<ObjectDestroyController>& t);
};

/// Makes copies under its own object.
class ObjectSpawnController : public engine::Behaviour {
 public:
  /// A copy of a live object (kept at its local pose) under this transform; the copy or null.
  engine::GameObject* Instantiate(engine::GameObject* original);
  engine::GameObject* Instantiate(const std::shared_ptr<engine::Template>& tmpl);
  /// A copy of the template at a resource path; logged and null when it is missing.
  engine::GameObject* InstantiatePath(const std::string& path);

  static void Reflect(engine::TypeBuilder<ObjectSpawnController>& t);
};

}  // namespace game
