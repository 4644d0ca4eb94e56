/*
 * Fills and empties one prize slot, keeping the record, its quantity and the quantity text in
 * step.
 */
#include "game/ui/spin_item_ui.h"

#include <string>
#include <utility>

#include "engine/reflect/type_builder.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment_passport.h"

namespace game {

using namespace engine;

void SpinItemUI::Init(std::shared_ptr<EquipmentPassport> pass, int cnt) {
  passport = std::move(pass);
  countVal = cnt;
  // Any nonzero count is printed, so 3 shows "3", while 0 clears what an earlier prize left.
  if (Text* t = count.Get()) t->SetText(cnt != 0 ? std::to_string(cnt) : std::string());
}

void SpinItemUI::Clear() {
  passport.reset();
  countVal = 0;
  if (Text* t = count.Get()) t->SetText({});
}

void SpinItemUI::Reflect(TypeBuilder<SpinItemUI>& t) {
  t.Field("icon", &SpinItemUI::icon).Field("count", &SpinItemUI::count);
}

}  // namespace game
