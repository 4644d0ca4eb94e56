/*
 * Groups item types under categories in one constant table and answers lookups against it. TypesOf
 * finds a category's list, and both Contains and the EquipmentSubCategoriesEditor constructor go
 * through it, so a category with no entry reaches them as a null list. A type may sit under
 * several categories: RedDemon is in both NPC and Enemies, so a type alone does not determine one
 * category here.
 */
#include "game/equipment/equipment_data.h"

#include <algorithm>
#include <string>

namespace game {

const std::map<EquipmentCategory, std::vector<EquipmentType>>& EquipmentData::Categories() {
  using T = EquipmentType;
  using C = EquipmentCategory;
  // Built on the first call and kept until the program ends, which is what lets TypesOf hand out
  // pointers into it. Order inside a list matters, because EquipmentSubCategoriesEditor stores
  // positions: inserting a type shifts those after it.
  static const std::map<C, std::vector<T>> table = {
      {C::None, {T::None}},
      {C::Main, {T::Person, T::Pocket, T::BackPack, T::Scene}},
      {C::Hand, {T::Hand, T::Axe}},
      {C::NPC, {T::VosselYellow, T::VosselGreen, T::ZombieOstrelle, T::BarbarianGiant, T::Big_Ork, T::MutantGuy,
                T::RedDemon, T::HazmatQuibbet, T::BikerQuibbet, T::BusinessQuibbet, T::YellowGirl}},
      {C::NonNPC, {T::ToiletQuibbet, T::CrabQuibbet}},
      {C::Enemies, {T::ZombieOstrelle, T::BarbarianGiant, T::Big_Ork, T::MutantGuy, T::CrabQuibbet, T::ToiletQuibbet,
                    T::RedDemon}},
      {C::Humans, {T::VosselYellow, T::VosselGreen, T::YellowGirl, T::HazmatQuibbet, T::BikerQuibbet,
                   T::BusinessQuibbet}},
      {C::SteelArms, {T::Sword_Small_03, T::Sword_Small_06, T::Sword_Medium_09, T::Sword_Large_02, T::Mace_Large_02,
                      T::WarHammer_Large_03, T::Axe_Large_01}},
      {C::FireArms, {T::SM_Wep_AssaultRifle_01, T::SM_Wep_AssaultRifle_02, T::SM_Wep_AssaultRifle_03,
                     T::SM_Wep_Hybrid_01, T::SM_Wep_Hybrid_02, T::SM_Wep_MachineGun_02, T::SM_Wep_Revolver_01}},
      {C::Building, {T::Guliotine, T::Foundation, T::Wall, T::Window, T::Doorway, T::TreeDead}},
      {C::Bows, {T::BowTree, T::BowTreeAdv, T::BowUpgraded}},
      {C::MagicStaff, {T::MagicRed, T::MagicBlue, T::MagicCross, T::MagicHorns, T::MagicRedAdv, T::MagicHornsAdv}},
      {C::Gems, {T::Gems1, T::Gems2, T::Gems3, T::Gems4, T::Gems5, T::Gems6, T::Gold1, T::Gold2, T::Gold3,
                 T::SkipRewarded}},
      {C::Explosives, {T::SM_Wep_Bomb_Propane_01, T::SM_Wep_Grenade_01, T::SM_Wep_PipeBomb_01}},
      {C::Locations, {T::Location}},
      {C::Others, {T::Dwarf_Table, T::CrystalRock}},
  };
  return table;
}

const std::vector<EquipmentType>* EquipmentData::TypesOf(EquipmentCategory category) {
  const auto& table = Categories();
  auto it = table.find(category);
  return it == table.end() ? nullptr : &it->second;
}

bool EquipmentData::Contains(EquipmentCategory category, EquipmentType type) {
  const auto* list = TypesOf(category);
  // A category with no entry gives false; the null check must come before the dereference.
  return list && std::find(list->begin(), list->end(), type) != list->end();
}

EquipmentSubCategoriesEditor::EquipmentSubCategoriesEditor(EquipmentCategory category, std::string typeName)
    : equipmentCategory(static_cast<int>(category)), equipmentTypeString(std::move(typeName)) {
  if (const auto* list = EquipmentData::TypesOf(category)) {
    for (size_t i = 0; i < list->size(); ++i)
      if (ToString((*list)[i]) == equipmentTypeString) {
        // Position in the list, not the enum number: SteelArms with "Sword_Medium_09" gives 2,
        // while the type's number is 44.
        equipmentType = static_cast<int>(i);
        break;
      }
  }
}

}  // namespace game
