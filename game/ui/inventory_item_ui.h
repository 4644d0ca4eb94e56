#pragma once

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class InventoryView;

/// One card of the inventory: spawns an owned or free item on tap, otherwise shows its price and
/// runs the shop's purchase rules.
class InventoryItemUI : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The catalogue record the card stands for.
  PassportPtr passport;
  engine::Ref<engine::Image> image, bg;
  engine::Ref<engine::GameObject> icoGold, icoGems;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> price;
  /// The price group; hidden in the template.
  engine::Ref<engine::GameObject> priceGO;
  /// Owned when the card was built.
  bool DoHave = false;
  /// The panel that built the card.
  engine::Ref<InventoryView> inventoryView;

  /// Height above the hit point a spawned object is put at.
  static constexpr float kDropHeight = 0.2f;
  /// Reach of the placement ray from the screen centre.
  static constexpr float kPlacementReach = 200.0f;

  void Init(PassportPtr _passport, std::shared_ptr<engine::Sprite> _bg, bool doHave);
  void BuyItem();
  /// The card turns owned, then spawns and closes the panel.
  void BuyConfirm();
  void CreateItem();
  void SelectBuildingPart(const std::string& buildingName);
  void SelectDestroyMode();

  /// The spawn request for a record: creates the item in the level, names it, plays its sound,
  /// counts it and, at the end of the frame, drops it under the screen centre (the routine runs on
  /// `host`). Returns the real object, or null when the item has none.
  static engine::GameObject* Spawn(const PassportPtr& pass, engine::Behaviour* host);
  /// Places the object kDropHeight above where the centre ray first meets "Default".
  static engine::Routine SetPosition(engine::Ref<engine::GameObject> passGo);

  static void Reflect(engine::TypeBuilder<InventoryItemUI>& t);

 private:
  /// The spawn (or the building part) of an owned card, then HideView(Inventory).
  void SpawnAndClose();
};

}  // namespace game
