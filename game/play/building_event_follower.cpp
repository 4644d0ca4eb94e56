/*
 * Subscribes to one building placer at a time and logs the name of each part it reports. Init
 * picks the placer and moves the subscription, and OnDestroy drops it.
 */
#include "game/play/building_event_follower.h"

#include "engine/core/log.h"
#include "engine/kits/building/building_placer.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/game_manager.h"

namespace game {

bool BuildingEventFollower::Init(engine::BuildingPlacer* placer) {
  if (!placer)
    if (GameManager* hub = GameManager::Instance.Get())
      if (engine::Component* controls = hub->buildControls.Get())
        placer = controls->GetComponent<engine::BuildingPlacer>();
  // Failing here leaves an earlier subscription in place, since the old placer is released only
  // after a new one is known.
  if (!placer) {
    engine::Log::Warning("{}: no building placer to follow", gameObject()->name());
    return false;
  }
  // Removing before adding also covers a second Init with the same placer, which would otherwise
  // log each part twice.
  if (engine::BuildingPlacer* old = placer_.Get()) old->onPartPlaced.Remove(this, &BuildingEventFollower::OnPartPlaced);
  placer_ = placer;
  placer->onPartPlaced.Add(this, &BuildingEventFollower::OnPartPlaced);
  return true;
}

void BuildingEventFollower::OnPartPlaced(engine::GameObject*, const std::string& partName) {
  engine::Log::Info("{} placed", partName);
}

void BuildingEventFollower::OnDestroy() {
  // The placer may outlive this component, so the handler must be taken off before the object
  // goes.
  if (engine::BuildingPlacer* placer = placer_.Get()) placer->onPartPlaced.Remove(this, &BuildingEventFollower::OnPartPlaced);
  placer_ = nullptr;
}

void BuildingEventFollower::Reflect(engine::TypeBuilder<BuildingEventFollower>&) {}

}  // namespace game
