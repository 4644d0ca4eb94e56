/*
 * Publishes accessors of transforms and game objects to the type registry under string names.
 * Writes go through the ordinary setters, so setting a property by name has the same effects as
 * calling the setter in code.
 */
#include "engine/content/core_properties.h"

#include <mutex>

#include "engine/core/game_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterCoreProperties() {
  static std::once_flag once;
  // Concurrent first calls are covered too: the others wait until the registration has finished,
  // then skip it.
  std::call_once(once, [] {
    TypeRegistry::Register<Transform>("Transform", [](TypeBuilder<Transform>& t) {
      using T = Transform;
      // An entry without a setter, such as lossyScale or childCount, gives the registry nothing to
      // write with.
      t.Property("position", &T::position, &T::SetPosition)
          .Property("localPosition", &T::localPosition, &T::SetLocalPosition)
          .Property("rotation", &T::rotation, &T::SetRotation)
          .Property("localRotation", &T::localRotation, &T::SetLocalRotation)
          // Euler angles in degrees, as content writes them.
          .Property("eulerAngles", &T::eulerAngles, &T::SetEulerAngles)
          .Property("localEulerAngles", &T::localEulerAngles, &T::SetLocalEulerAngles)
          .Property("localScale", &T::localScale, &T::SetLocalScale)
          .Property("lossyScale", &T::lossyScale)
          .Property("childCount", &T::childCount);
    });
    TypeRegistry::Register<GameObject>("GameObject", [](TypeBuilder<GameObject>& t) {
      // Only an object's own flag has a setter; activeInHierarchy also depends on its parents.
      t.Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive)
          .Property("activeInHierarchy", &GameObject::activeInHierarchy)
          .Property("layer", &GameObject::layer, &GameObject::SetLayer)
          .Property("tag", &GameObject::tag, [](GameObject& go, const std::string& tag) { go.SetTag(tag); })
          .Property("name", &GameObject::name, [](GameObject& go, const std::string& name) { go.SetName(name); });
    });
  });
}

}  // namespace engine
