#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"
#include "engine/reflect/asset_ref.h"

namespace engine {

class Template;
template <class T>
class TypeBuilder;

/// What a tap does with a building placer.
enum class BuildMode { None = 0, Place = 1, Destroy = 2 };

/// Marks the root of a placed building part and names the part it was made from.
class BuildingPart : public Behaviour {
 public:
  /// Registered name of the part.
  std::string partName;

  static void Reflect(TypeBuilder<BuildingPart>& t);
};

/// A part the placer registers on Awake: a name and its template resource.
struct BuildingPartEntry {
  std::string name;
  AssetRef<Template> part;
};

/// Places building parts from the registry and removes placed ones.
///
/// Place mode instantiates the selected part (snapped to the grid when asked), puts every object
/// of the copy on the "BuildingPart" layer and raises onPartPlaced. Destroy mode removes the placed
/// part a ray hits first on that layer.
class BuildingPlacer : public Behaviour {
 public:
  /// Parts added to the world's registry on Awake.
  std::vector<BuildingPartEntry> parts;
  /// Whether placed positions snap to the grid.
  bool snapToGrid = true;
  /// Grid cell size in metres.
  float gridSize = 1.0f;

  /// Raised for each placed part with the copy and the part's name.
  Event<GameObject*, const std::string&> onPartPlaced;
  /// Raised when a placed part is removed, before it is destroyed at the end of the frame.
  Event<GameObject*, const std::string&> onPartRemoved;

  void Awake() override;

  BuildMode mode() const { return mode_; }
  void SetMode(BuildMode mode) { mode_ = mode; }
  /// The part selected for placing, or "".
  const std::string& selectedPart() const { return selected_; }
  /// Selects a registered part and switches to Place mode; an unknown name logs and changes nothing.
  bool SelectPart(const std::string& name);

  /// Where a position lands after snapping (the position itself without snapping).
  Vector3 SnapPosition(Vector3 position) const;
  /// In Place mode, places the selected part at a position; the copy, or null.
  GameObject* PlaceAt(Vector3 position, Quaternion rotation = Quaternion::identity);
  /// In Place mode, places the selected part where a ray first hits a collider of `layerMask`.
  GameObject* PlaceOnRay(const Ray& ray, float maxDistance, int layerMask);
  /// In Destroy mode, removes the placed part the ray hits first; whether one was removed.
  bool DestroyOnRay(const Ray& ray, float maxDistance = 1000.0f);
  /// Removes a placed part (any mode); false when it is not one of this placer's.
  bool RemovePart(GameObject* part);

  /// Live placed parts, in placing order.
  std::vector<GameObject*> placedParts() const;
  int placedCount() const { return static_cast<int>(placedParts().size()); }

  /// The layer index parts go on, or -1 when the layer is not named.
  static int PartLayer();

  static void Reflect(TypeBuilder<BuildingPlacer>& t);

 private:
  BuildMode mode_ = BuildMode::None;
  std::string selected_;
  std::vector<Ref<GameObject>> placed_;
};

}  // namespace engine
