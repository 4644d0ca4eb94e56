#pragma once

#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class LoaderEquipment;
class EquipmentPassport;

/// A pick-up placed in a level by its author: the object that stands for a catalogue item (and,
/// for containers, the records of what it holds) until the level load makes it a live item.
class PickUpCreator : public engine::Behaviour {
 public:
  /// Catalogue record of the pick-up itself.
  engine::AssetRef<EquipmentPassport> mainPass;

  /// Turns this pick-up into an item whose real object is this object.
  void Init();
  /// Creates the contents under the main item's virtual object, numbered from 1 in `order`.
  void CreateChilderns(engine::GameObject* mainPassVirtual);

  bool IsSingleEquipment() const { return isSingleEquipment; }
  const std::vector<engine::AssetRef<EquipmentPassport>>& ContainerPass() const { return containerPass; }
  /// For content made in code: the contents and whether they share this object.
  void SetContents(std::vector<engine::AssetRef<EquipmentPassport>> records, bool single) {
    containerPass = std::move(records);
    isSingleEquipment = single;
  }

  static void Reflect(engine::TypeBuilder<PickUpCreator>& t);

 private:
  /// Catalogue records of the contents, in order.
  std::vector<engine::AssetRef<EquipmentPassport>> containerPass;
  /// The contents are created active and share this object as their real object.
  bool isSingleEquipment = false;
  engine::Ref<LoaderEquipment> loaderEquipment;
};

}  // namespace game
