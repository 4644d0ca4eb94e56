#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "game/equipment/equipment_enums.h"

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

/// Which of a record's prices an offer asks for. A record priced both ways gets one card of each.
enum class ShopPrice {
  /// The purchase rules decide: gold when there is enough, else the advert when gem-priced.
  Any,
  /// The gold price only.
  Gold,
  /// One rewarded advert; never charges gold.
  Advert,
};

/// One offer card of the shop: icon, name, count, price and badge of a catalogue record.
class ShopItemUI : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Text> title, count, price;
  engine::Ref<engine::Image> bg;
  engine::Ref<engine::GameObject> bestValue, popular, cool, crown, limited;
  /// Greyed-out cover.
  engine::Ref<engine::GameObject> nonActive;
  /// The currency icon beside the price.
  engine::Ref<engine::Image> gemPriceIcon;
  /// Background of limited offers.
  engine::AssetRef<engine::Sprite> limitedImg;
  /// Not shown anywhere; kept for the content that sets it.
  engine::AssetRef<engine::Sprite> IconGems;
  /// Icon of the one-advert price.
  engine::AssetRef<engine::Sprite> IconRewarded;
  engine::AssetRef<engine::Sprite> IconGold;
  /// The card's own button.
  engine::Ref<engine::Button> button;
  /// Badge object of each special offer value, filled at Init (none for `none`).
  std::map<SpecialOffer, engine::Ref<engine::GameObject>> specialOffers;

  /// The record the card stands for and the price it offers.
  PassportPtr passport;
  ShopPrice offer = ShopPrice::Any;

  /// Shows the record, not greyed out, with the price `_offer` asks for.
  void Init(PassportPtr record, ShopPrice _offer = ShopPrice::Any);
  /// Replaces every click listener of the card's button by `onClick`.
  void OnClick(std::function<void()> onClick);

  static void Reflect(engine::TypeBuilder<ShopItemUI>& t);
};

}  // namespace game
