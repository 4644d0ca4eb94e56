/*
 * Links a scene object to its item record and lets a things container vanish once it is empty.
 * While enabled it listens to every item change, recounts the container's children and, at zero,
 * unregisters the item and destroys both of its objects.
 */
#include "game/equipment/equipment.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/play/player_controller.h"

namespace game {

void Equipment::OnEnable() { EquipmentControllerExtensions::onEquipmentChange.Add(this, &Equipment::DestroyItem); }

void Equipment::OnDisable() {
  EquipmentControllerExtensions::onEquipmentChange.Remove(this, &Equipment::DestroyItem);
}

void Equipment::DestroyItem(std::shared_ptr<EquipmentPassport> pass) {
  (void)pass;
  // Destruction is not immediate, so the flag stops further item changes from starting it again.
  if (isDestroying || !equipment || equipment->equipmentType != EquipmentType::ThingsContainer) return;
  engine::GameObject* virtualGo = equipment->virtualGO.Get();
  int count = 0;
  if (virtualGo)
    for (engine::Transform* child : virtualGo->transform()->children())
      if (!child->gameObject()->isDestroyRequested()) ++count;
  // Capacity is set to the number of things left, so GetContainerAvailCapacity gives 0 and
  // ChangeParent puts nothing in: three children give 3 - 3.
  equipment->eqSer.capacity = count;
  if (count != 0) return;
  isDestroying = true;
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->RemoveObject(gameObject());
  PlayerController::equipTrigger.reset();
  if (virtualGo) engine::Object::Destroy(virtualGo);
  engine::Object::Destroy(gameObject());
}

void Equipment::Reflect(engine::TypeBuilder<Equipment>& t) { (void)t; }

}  // namespace game
