/*
 * Three small behaviours let content calls switch, destroy and spawn objects through the methods
 * they reflect. They keep no state of their own and act on their own object, its children or the
 * object passed in. Null arguments to the destroy and instantiate calls are ignored or give null.
 */
#include "game/kit/object_lifecycle_controllers.h"

#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

bool ObjectActiveController::Active() const { return gameObject()->activeSelf(); }

void ObjectActiveController::SetActive(bool value) {
  // Setting the flag to the value it already has makes no engine call.
  if (value != Active()) gameObject()->SetActive(value);
}

void ObjectActiveController::Reflect(TypeBuilder<ObjectActiveController>& t) {
  t.Property("Active", &ObjectActiveController::Active, &ObjectActiveController::SetActive)
      .Method("SetActive", &ObjectActiveController::SetActive);
}

void ObjectDestroyController::Destroy(Object* target) {
  if (target) Object::Destroy(target);
}

void ObjectDestroyController::DestroyChildren() {
  Transform* t = transform();
  // The children are gathered before the first Destroy, so the walk by index does not depend on
  // what destroying does to the child list.
  std::vector<GameObject*> children;
  for (int i = 0; i < t->childCount(); ++i) children.push_back(t->GetChild(i)->gameObject());
  for (GameObject* child : children) Object::Destroy(child);
}

void ObjectDestroyController::Reflect(TypeBuilder<ObjectDestroyController>& t) {
  t.Method("Destroy", &ObjectDestroyController::Destroy).Method("DestroyChildren", &ObjectDestroyController::DestroyChildren);
}

GameObject* ObjectSpawnController::Instantiate(GameObject* original) {
  return original ? engine::Instantiate(original, transform()) : nullptr;
}

GameObject* ObjectSpawnController::Instantiate(const std::shared_ptr<Template>& tmpl) {
  return tmpl ? engine::Instantiate(tmpl, transform()) : nullptr;
}

// Loads the template and passes it to the shared-pointer overload, so the copy lands under this
// transform like the others.
GameObject* ObjectSpawnController::InstantiatePath(const std::string& path) {
  auto tmpl = Resources::Load<Template>(path);
  if (!tmpl) {
    Log::Error("{}: no template at {} to spawn", name(), path);
    return nullptr;
  }
  return Instantiate(tmpl);
}

void ObjectSpawnController::Reflect(TypeBuilder<ObjectSpawnController>& t) {
  // The cast picks one of the two Instantiate overloads, as a plain member pointer would be
  // ambiguous. The template overload is not reflected; content reaches templates by path.
  t.Method("Instantiate", static_cast<GameObject* (ObjectSpawnController::*)(GameObject*)>(&ObjectSpawnController::Instantiate))
      .Method("InstantiatePath", &ObjectSpawnController::InstantiatePath);
}

}  // namespace game
