/*
 * Turns a selected part name into placed copies and takes them away again. Awake fills the world's
 * registry, SelectPart checks a name against it and enters Place mode, and PlaceAt looks the
 * template up again by that name, so a part unregistered in between places nothing. The ray
 * methods end in PlaceAt or RemovePart, which keep the list of placed copies and raise the events.
 */
#include "engine/kits/building/building_placer.h"

#include <algorithm>

#include "engine/content/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/kits/building/building_part_registry.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

namespace engine {

int BuildingPlacer::PartLayer() { return LayerMask::NameToLayer(kBuildingPartLayerName); }

void BuildingPlacer::Awake() {
  auto& registry = BuildingPartRegistry::Current();
  for (const BuildingPartEntry& e : parts) {
    if (auto tmpl = e.part.Get()) {
      registry.Register(e.name, std::move(tmpl));
    } else {
      Log::Error("building: part '{}' of {} has no template ('{}')", e.name, name(), e.part.path());
    }
  }
}

bool BuildingPlacer::SelectPart(const std::string& partName) {
  if (!BuildingPartRegistry::Current().Contains(partName)) {
    Log::Warning("building: unknown part '{}'", partName);
    return false;
  }
  selected_ = partName;
  mode_ = BuildMode::Place;
  return true;
}

// Each axis goes to the nearest multiple of gridSize, counted from the world origin: with a grid
// of 2, 3.2 / 2 = 1.6 rounds to 2 and lands on 4. A grid size of zero or less turns snapping off,
// which also avoids dividing by zero.
Vector3 BuildingPlacer::SnapPosition(Vector3 p) const {
  if (!snapToGrid || gridSize <= 0) return p;
  auto snap = [&](float v) { return MathF::Round(v / gridSize) * gridSize; };
  return {snap(p.x), snap(p.y), snap(p.z)};
}

GameObject* BuildingPlacer::PlaceAt(Vector3 position, Quaternion rotation) {
  if (mode_ != BuildMode::Place || selected_.empty()) return nullptr;
  auto tmpl = BuildingPartRegistry::Current().Find(selected_);
  if (!tmpl) {
    Log::Warning("building: part '{}' is no longer registered", selected_);
    return nullptr;
  }
  const int layer = PartLayer();
  if (layer < 0) Log::Error("building: no layer named '{}'; the part stays on its own layers", kBuildingPartLayerName);

  GameObject* copy = Instantiate(*tmpl, SnapPosition(position), rotation);
  if (!copy) return nullptr;
  // Children need the layer too: DestroyOnRay casts against this layer alone, so a child collider
  // left elsewhere could not be hit.
  if (layer >= 0) copy->transform()->VisitDepthFirst([layer](Transform* t) { t->gameObject()->SetLayer(layer); });
  BuildingPart* part = copy->GetComponent<BuildingPart>();
  if (!part) part = copy->AddComponent<BuildingPart>();
  part->partName = selected_;
  placed_.emplace_back(copy);
  // A listener may select another part during the event, so it gets a copy that does not change
  // with selected_.
  const std::string partName = selected_;
  onPartPlaced.Invoke(copy, partName);
  return copy;
}

GameObject* BuildingPlacer::PlaceOnRay(const Ray& ray, float maxDistance, int layerMask) {
  if (mode_ != BuildMode::Place) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(ray, hit, maxDistance, layerMask, TriggerPolicy::Ignore)) return nullptr;
  return PlaceAt(hit.point);
}

bool BuildingPlacer::DestroyOnRay(const Ray& ray, float maxDistance) {
  if (mode_ != BuildMode::Destroy) return false;
  const int layer = PartLayer();
  if (layer < 0) return false;
  RaycastHit hit;
  if (!Physics::Raycast(ray, hit, maxDistance, 1 << layer, TriggerPolicy::Ignore)) return false;
  if (!hit.collider) return false;
  // The collider may sit on a child, while the marker is on the copy's root.
  BuildingPart* part = hit.collider->gameObject()->GetComponentInParent<BuildingPart>();
  return part && RemovePart(part->gameObject());
}

bool BuildingPlacer::RemovePart(GameObject* part) {
  if (!part) return false;
  auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Ref<GameObject>& r) { return r.Get() == part; });
  if (it == placed_.end() || part->isDestroyRequested()) return false;
  // Leaving the list before the event makes a repeated RemovePart from a listener return false.
  placed_.erase(it);
  BuildingPart* info = part->GetComponent<BuildingPart>();
  const std::string partName = info ? info->partName : std::string();
  onPartRemoved.Invoke(part, partName);
  Object::Destroy(part);
  return true;
}

std::vector<GameObject*> BuildingPlacer::placedParts() const {
  std::vector<GameObject*> out;
  for (const auto& r : placed_)
    if (GameObject* go = r.Get(); go && !go->isDestroyRequested()) out.push_back(go);
  return out;
}

}  // namespace engine
