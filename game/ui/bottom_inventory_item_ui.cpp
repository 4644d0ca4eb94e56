/*
 * Binds a quick-bar button to one catalogue record. Init sets the sprites and installs the click,
 * which announces the record through a static event and then folds the bar it was given.
 */
#include "game/ui/bottom_inventory_item_ui.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/equipment/equipment_passport.h"
#include "game/ui/bottom_inventory.h"

namespace game {

using namespace engine;

void BottomInventoryItemUI::Init(PassportPtr _passport, std::shared_ptr<Sprite> _bg, BottomInventory* bar) {
  passport = std::move(_passport);
  if (!passport) return;
  if (Image* i = image.Get()) {
    if (std::shared_ptr<Sprite> icon = passport->icon.Get())
      i->SetSprite(std::move(icon));
    else
      Log::Warning("{}", ToString(passport->equipmentType));
  }
  if (Image* b = bg.Get()) b->SetSprite(std::move(_bg));
  Button* b = button.Get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  Ref<BottomInventory> owner = bar;
  PassportPtr record = passport;
  // The listener keeps its own shared copy of the record, and a Ref to the bar that is checked at
  // click time. Listeners of the event run before the fold starts.
  b->onClick.AddListener(
      [owner, record] {
        SetCurrentBottomEquipment.Invoke(record);
        if (BottomInventory* v = owner.Get()) v->Hide();
      },
      this);
}

void BottomInventoryItemUI::Reflect(TypeBuilder<BottomInventoryItemUI>& t) {
  using I = BottomInventoryItemUI;
  t.Field("image", &I::image).Field("bg", &I::bg).Field("button", &I::button);
}

}  // namespace game
