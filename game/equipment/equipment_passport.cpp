/*
 * Copies item records, derives their localization keys from the item type and describes their
 * fields for reflection.
 */
#include "game/equipment/equipment_passport.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/services/localization_manager.h"

namespace game {

std::shared_ptr<EquipmentPassport> EquipmentPassport::Clone() const {
  auto copy = std::make_shared<EquipmentPassport>(*this);
  // Must follow the copy construction, since it replaces the eqSer copied there with the result of
  // eqSer's own Clone.
  copy->eqSer = eqSer.Clone();
  return copy;
}

std::string EquipmentPassport::GetName() const {
  return LocalizationManager::Localize(std::string(ToString(equipmentType)));
}

std::string EquipmentPassport::GetDescription() const {
  // Gems1 looks up "Gems1_desc"; the string is built first because a string_view cannot be joined
  // to a literal with +.
  return LocalizationManager::Localize(std::string(ToString(equipmentType)) + "_desc");
}

void EquipmentPassport::Reflect(engine::TypeBuilder<EquipmentPassport>& t) {
  using P = EquipmentPassport;
  // A member without a Field call here stays unknown to the builder.
  t.Field("title", &P::title)
      .Field("icon", &P::icon)
      .Field("prefab", &P::prefab)
      .Field("gO", &P::gO)
      .Field("virtualGO", &P::virtualGO)
      .Field("equipmentCategory", &P::equipmentCategory)
      .Field("equipmentType", &P::equipmentType)
      .Field("canCombine", &P::canCombine)
      .Field("priceGems", &P::priceGems)
      .Field("priceGold", &P::priceGold)
      .Field("sellPrice", &P::sellPrice)
      .Field("special_offer", &P::special_offer)
      .Field("Sounds", &P::Sounds)
      .Field("eqSer", &P::eqSer);
}

}  // namespace game
