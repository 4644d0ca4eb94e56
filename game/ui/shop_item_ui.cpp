/*
 * Fills one shop card from a catalogue record and connects its button. Init stores the record and
 * the kind of price, then sets the texts, the currency icon and the badge; OnClick is separate, so
 * the owner decides what a tap does. Widgets missing from the card are skipped, except that a
 * missing button is logged.
 */
#include "game/ui/shop_item_ui.h"

#include <string>

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment_passport.h"

namespace game {

using namespace engine;

namespace {

void SetText(const Ref<Text>& text, std::string value) {
  if (Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void ShopItemUI::Init(PassportPtr record, ShopPrice _offer) {
  passport = std::move(record);
  offer = _offer;
  // Rebuilt at each Init from the badge fields. The entry for none holds an empty handle, so
  // looking it up below switches nothing on.
  specialOffers = {{SpecialOffer::none, {}},       {SpecialOffer::cool, cool},   {SpecialOffer::popular, popular},
                   {SpecialOffer::bestValue, bestValue}, {SpecialOffer::crown, crown}, {SpecialOffer::limited, limited}};
  if (GameObject* g = nonActive.Get()) g->SetActive(false);
  // A card is built fresh, but Init may run twice on one; only the record's badge shows.
  for (const auto& [kind, badge] : specialOffers)
    if (GameObject* g = badge.Get()) g->SetActive(false);
  // Without a record the card keeps its old texts and icons, but the cover and badges are already
  // off.
  if (!passport) return;
  if (Image* i = _image.Get()) i->SetSprite(passport->icon.Get());
  SetText(title, passport->GetName());
  const int amount = passport->eqSer.amount;
  // The count is shown from 2 up; a single item gets an empty text.
  SetText(count, amount >= 2 ? std::to_string(amount) : std::string());

  // Under Any, a gem price wins over a gold one. A record at 500 gold and 10 gems shows the advert
  // icon for Any or Advert, and "500" for Gold.
  const bool advert = offer == ShopPrice::Advert || (offer == ShopPrice::Any && passport->priceGems > 0);
  const bool gold = !advert && passport->priceGold > 0;
  Image* currency = gemPriceIcon.Get();
  if (advert) {
    if (currency) currency->SetSprite(IconRewarded.Get());
    // The price is one advert whatever priceGems says; that number only marks the record as
    // available for an advert.
    SetText(price, "1");
  } else if (gold) {
    if (currency) currency->SetSprite(IconGold.Get());
    SetText(price, std::to_string(passport->priceGold));
  } else {
    SetText(price, std::string());
  }

  auto badge = specialOffers.find(passport->special_offer);
  if (badge != specialOffers.end())
    if (GameObject* g = badge->second.Get()) g->SetActive(true);
  if (passport->special_offer == SpecialOffer::limited)
    if (Image* b = bg.Get()) b->SetSprite(limitedImg.Get());
}

void ShopItemUI::OnClick(std::function<void()> onClick) {
  Button* b = button.Get();
  if (!b) {
    Log::Error("ShopItemUI: the card {} has no button", gameObject()->name());
    return;
  }
  // Cleared first, so that a second call does not make one tap act twice. An empty onClick leaves
  // the button with no listeners.
  b->onClick.RemoveAllListeners();
  if (onClick) b->onClick.AddListener(std::move(onClick), this);
}

void ShopItemUI::Reflect(TypeBuilder<ShopItemUI>& t) {
  using S = ShopItemUI;
  t.Field("_image", &S::_image)
      .Field("title", &S::title)
      .Field("count", &S::count)
      .Field("price", &S::price)
      .Field("bg", &S::bg)
      .Field("bestValue", &S::bestValue)
      .Field("popular", &S::popular)
      .Field("cool", &S::cool)
      .Field("crown", &S::crown)
      .Field("limited", &S::limited)
      .Field("nonActive", &S::nonActive)
      .Field("gemPriceIcon", &S::gemPriceIcon)
      .Field("limitedImg", &S::limitedImg)
      .Field("IconGems", &S::IconGems)
      .Field("IconRewarded", &S::IconRewarded)
      .Field("IconGold", &S::IconGold)
      .Field("button", &S::button);
}

}  // namespace game
