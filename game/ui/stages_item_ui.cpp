/*
 * Binds a stage card to its location record and gives its button one click listener.
 */
#include "game/ui/stages_item_ui.h"

#include <utility>

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment_passport.h"
#include "game/services/localization_manager.h"

namespace game {

using namespace engine;

void StagesItemUI::Init(std::shared_ptr<EquipmentPassport> pass) {
  passport = std::move(pass);
  // The record is stored even when null, but the card then keeps its previous picture and title.
  if (!passport) return;
  if (RawImage* img = _image.Get())
    if (std::shared_ptr<Sprite> icon = passport->icon.Get()) img->SetTexture(icon->texture);
  if (Text* t = title.Get()) t->SetText(LocalizationManager::Localize(passport->title));
}

void StagesItemUI::OnClick(std::function<void()> callback) {
  Button* b = button.Get();
  if (!b) {
    Log::Error("StagesItemUI {}: no button", gameObject()->name());
    return;
  }
  // Clearing first keeps a second call from stacking listeners, which would run both callbacks on
  // one click.
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener(std::move(callback), this);
}

void StagesItemUI::Reflect(TypeBuilder<StagesItemUI>& t) {
  t.Field("_image", &StagesItemUI::_image).Field("button", &StagesItemUI::button).Field("title", &StagesItemUI::title);
}

}  // namespace game
