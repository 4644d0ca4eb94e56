#include "game/equipment/equipment_system.h"

#include "game/services/single_instance.h"

namespace game {

void EquipmentSystem::Awake() { ClaimInstance(this, Instance, true); }
void EquipmentSystem::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

// The registry belongs to the base scene and is not kept across loads.
void EnvObjectManager::Awake() { ClaimInstance(this, Instance, false); }
void EnvObjectManager::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

}  // namespace game
