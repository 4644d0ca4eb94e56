/*
 * Binds one NPC record to an icon and its button, so that a tap passes the record to the callback
 * given to Init. Init may be called again for another record, because the old listeners are
 * removed first.
 */
#include "game/ui/npc_list_element_ui.h"

#include <utility>

#include "engine/reflect/type_builder.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/equipment/equipment_passport.h"

namespace game {

using namespace engine;

void NPCListElementUI::Init(std::shared_ptr<EquipmentPassport> pass,
                            std::function<void(std::shared_ptr<EquipmentPassport>)> callback) {
  // The parameter is empty after this move, so everything below reads the member. A null record
  // leaves the picture unchanged.
  passport = std::move(pass);
  if (Image* img = image.Get(); img && passport) img->SetSprite(passport->icon.Get());
  Button* b = button.Get();
  if (!b) {
    Log::Error("NPCListElementUI {}: no button", gameObject()->name());
    return;
  }
  b->onClick.RemoveAllListeners();
  // The record is held weakly: a tap on an icon whose NPC has gone does nothing.
  std::weak_ptr<EquipmentPassport> weak = passport;
  b->onClick.AddListener(
      [weak, callback = std::move(callback)] {
        if (auto p = weak.lock(); p && callback) callback(p);
      },
      this);
}

void NPCListElementUI::Reflect(TypeBuilder<NPCListElementUI>& t) {
  t.Field("image", &NPCListElementUI::image).Field("button", &NPCListElementUI::button);
}

}  // namespace game
