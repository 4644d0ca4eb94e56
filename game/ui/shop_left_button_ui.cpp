/*
 * Shows one page button's title, icon and selected state, and passes its taps to a handler. It
 * keeps no record of being selected: the owner calls HighLight on both the old and the new button
 * when the page changes.
 */
#include "game/ui/shop_left_button_ui.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

void ShopLeftButtonUI::Init(const std::string& _title, std::shared_ptr<Sprite> _icon) {
  if (Text* t = title.Get()) t->SetText(_title);
  if (Image* i = icon.Get()) i->SetSprite(std::move(_icon));
}

void ShopLeftButtonUI::HighLight(bool hightlight) {
  if (Image* b = bg.Get()) b->SetSprite(hightlight ? hBtn.Get() : normalBtn.Get());
}

void ShopLeftButtonUI::OnClick(std::function<void()> onClick) {
  Button* b = button.Get();
  if (!b) {
    Log::Error("ShopLeftButtonUI: the page button {} has no button", gameObject()->name());
    return;
  }
  // Old listeners go first, so one tap runs one handler; an empty onClick just leaves the button
  // silent.
  b->onClick.RemoveAllListeners();
  if (onClick) b->onClick.AddListener(std::move(onClick), this);
}

void ShopLeftButtonUI::Reflect(TypeBuilder<ShopLeftButtonUI>& t) {
  using S = ShopLeftButtonUI;
  t.Field("icon", &S::icon)
      .Field("bg", &S::bg)
      .Field("hBtn", &S::hBtn)
      .Field("normalBtn", &S::normalBtn)
      .Field("title", &S::title)
      .Field("button", &S::button);
}

}  // namespace game
