#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "game/kit/collision_data.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// An event raised when a contact's surface has this physics material.
struct MaterialEvent {
  std::string name;
  engine::ContentEvent OnCollide;

  static void Reflect(engine::TypeBuilder<MaterialEvent>& t);
};

/// Raises the event of the physics material a contact touched, once per change of material
/// unless `InvokeEveryCollision`.
class CollisionMaterialController : public engine::Behaviour {
 public:
  static constexpr std::string_view instanceSuffix = " (Instance)";

  std::string material;
  bool InvokeEveryCollision = false;
  std::vector<MaterialEvent> MaterialEvents;
  /// Index into MaterialEvents by name; the first of two entries of one name wins.
  std::map<std::string, size_t, std::less<>> eventMap;

  void Awake() override;

  const std::string& Material() const { return material; }
  void SetMaterial(const std::string& name);
  void UpdateMaterial(CollisionData data);

  static void Reflect(engine::TypeBuilder<CollisionMaterialController>& t);
};

}  // namespace game
