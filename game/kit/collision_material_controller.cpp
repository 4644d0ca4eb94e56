/*
 * Turns the physics material of a touched collider into a configured event. UpdateMaterial reads
 * and trims the material's name and hands it to SetMaterial, which finds the event through the
 * index Awake built. Names edited after Awake are not seen until it runs again.
 */
#include "game/kit/collision_material_controller.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void MaterialEvent::Reflect(TypeBuilder<MaterialEvent>& t) {
  t.Field("name", &MaterialEvent::name).Field("OnCollide", &MaterialEvent::OnCollide);
}

void CollisionMaterialController::Awake() {
  eventMap.clear();
  for (size_t i = 0; i < MaterialEvents.size(); ++i) eventMap.emplace(MaterialEvents[i].name, i);
}

void CollisionMaterialController::SetMaterial(const std::string& name) {
  if (!InvokeEveryCollision && name == material) return;
  const std::string m = name;  // a listener may change `material`
  // The index dates from Awake, so it is checked against the list's present size.
  if (auto it = eventMap.find(m); it != eventMap.end() && it->second < MaterialEvents.size())
    MaterialEvents[it->second].OnCollide.Invoke();
  // Stored after the event, so listeners still read the previous material. A name without an event
  // is stored too, which makes a return to the earlier material count as a change.
  material = m;
}

void CollisionMaterialController::UpdateMaterial(CollisionData data) {
  const Collider* other = data.OtherCollider.Get();
  if (!other) return;
  std::string m = other->material();
  // "Metal (Instance)" has 16 characters and the suffix 11, so the first 5, "Metal", remain.
  if (m.size() >= instanceSuffix.size() && std::string_view(m).substr(m.size() - instanceSuffix.size()) == instanceSuffix)
    m.resize(m.size() - instanceSuffix.size());
  SetMaterial(m);
}

void CollisionMaterialController::Reflect(TypeBuilder<CollisionMaterialController>& t) {
  t.Field("material", &CollisionMaterialController::material)
      .Field("InvokeEveryCollision", &CollisionMaterialController::InvokeEveryCollision)
      .Field("MaterialEvents", &CollisionMaterialController::MaterialEvents)
      .Property("Material", &CollisionMaterialController::Material, &CollisionMaterialController::SetMaterial)
      .Method("SetMaterial", &CollisionMaterialController::SetMaterial)
      .Method("UpdateMaterial", &CollisionMaterialController::UpdateMaterial);
}

}  // namespace game
