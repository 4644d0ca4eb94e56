#pragma once

#include <memory>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;

/// Marks a virtual or real object of an item and points at the item's live record.
class Equipment : public engine::Behaviour {
 public:
  /// The item's live record, shared by its virtual and its real object.
  std::shared_ptr<EquipmentPassport> equipment;

  void OnEnable() override;
  void OnDisable() override;

  /// On any item change: an emptied things container removes itself.
  void DestroyItem(std::shared_ptr<EquipmentPassport> pass);

  static void Reflect(engine::TypeBuilder<Equipment>& t);

 private:
  bool isDestroying = false;
};

}  // namespace game
