/*
 * Sets up an inventory tab and reports clicks on it through a callback supplied by its creator.
 * Selection is decided outside: a click does not change the tab's own look, which follows from
 * SetActive alone.
 */
#include "game/ui/inventory_category_btn.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

namespace game {

using namespace engine;

void InventoryCategoryBtn::Init(EquipmentCategory _category, bool isActive, std::shared_ptr<Sprite> _image,
                                std::function<void(EquipmentCategory)> changeCategory) {
  category = _category;
  if (Image* i = image.Get()) i->SetSprite(std::move(_image));
  if (Button* b = button.Get()) {
    // Clearing first keeps a repeated Init from stacking listeners, which would report one click
    // several times.
    b->onClick.RemoveAllListeners();
    // The category is copied into the listener, so a later change of the field does not alter what
    // this click reports.
    const EquipmentCategory c = category;
    b->onClick.AddListener([changeCategory = std::move(changeCategory), c] {
      if (changeCategory) changeCategory(c);
    }, this);
  }
  SetActive(isActive);
}

// Highlight object and icon tint change together; either may be missing without affecting the
// other.
void InventoryCategoryBtn::SetActive(bool isActive) {
  if (GameObject* t = tab.Get()) t->SetActive(isActive);
  if (Image* i = image.Get()) i->SetColor(isActive ? categoriesActiveColor : categoriesNoneActiveColor);
}

void InventoryCategoryBtn::Reflect(TypeBuilder<InventoryCategoryBtn>& t) {
  using B = InventoryCategoryBtn;
  t.Field("category", &B::category)
      .Field("tab", &B::tab)
      .Field("image", &B::image)
      .Field("button", &B::button)
      .Field("categoriesActiveColor", &B::categoriesActiveColor)
      .Field("categoriesNoneActiveColor", &B::categoriesNoneActiveColor);
}

}  // namespace game
