#pragma once

#include <functional>
#include <memory>

#include "engine/core/core.h"
#include "game/ui/ui_view.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;

/// The shop. Its purchase rules are built (the inventory's priced cards run them); its pages and
/// offer cards are not yet.
class ShopView : public engine::Behaviour, public iSimpleView {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;
  /// Runs once an item has been granted, with the catalogue record bought.
  using Granted = std::function<void(const PassportPtr&)>;

  engine::Ref<engine::GameObject> content;

  void Init(UIView* uiView) override { (void)uiView; }
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::Shop; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// The purchase rules: enough gold pays at once; a gem price is one rewarded advert whose reward
  /// grants the item; otherwise a popup or the `wrong` sound. `granted` runs after each grant.
  /// Returns whether the item was granted at once.
  bool BuyItem(const PassportPtr& pass, Granted granted = {});
  /// Pays the gold price and puts the item into the player's inventory (gold packs add gold).
  void BuyConfirm(const PassportPtr& pass);

  static void Reflect(engine::TypeBuilder<ShopView>& t);
};

}  // namespace game
