#pragma once

#include <string>

#include "engine/core/core.h"

namespace engine {
class BuildingPlacer;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// Logs each building part placed, once Init has hooked it to a building placer.
class BuildingEventFollower : public engine::Behaviour {
 public:
  /// Listens to `placer`, or to the one beside the hub's build controls when none is given; false
  /// when there is none.
  bool Init(engine::BuildingPlacer* placer = nullptr);
  void OnPartPlaced(engine::GameObject* part, const std::string& partName);

  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<BuildingEventFollower>& t);

 private:
  engine::Ref<engine::BuildingPlacer> placer_;
};

}  // namespace game
