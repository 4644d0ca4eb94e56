/*
 * Translates the item enums to and from their written names through constant tables of value and
 * name pairs. Every ToString overload scans its table through NameIn, and the two FromName
 * functions scan the same tables the other way through ValueIn, so one row serves both directions.
 * EquipmentTypeNames and EquipmentCategoryNames expose two of the tables directly for listing. The
 * names are views of string literals, so they stay valid for the whole run.
 */
#include "game/equipment/equipment_enums.h"

#include <iterator>

namespace game {

namespace {

// A row's index is not its enum number. The two agree up to Gold3 at 74, but 75 has no row, so
// SkipRewarded, number 76, sits at index 75 and the rows after it are also one lower. Find rows by
// value instead of indexing by number. The strings match the enumerators letter for letter,
// including Guliotine, Dwarft and ElecticChair; respelling one makes EquipmentTypeFromName miss
// the old name and changes the localization keys built from it.
const std::pair<EquipmentType, std::string_view> kTypes[] = {
    {EquipmentType::None, "None"},
    {EquipmentType::Hand, "Hand"},
    {EquipmentType::Axe, "Axe"},
    {EquipmentType::PickAxe, "PickAxe"},
    {EquipmentType::BackPack, "BackPack"},
    {EquipmentType::Scene, "Scene"},
    {EquipmentType::Person, "Person"},
    {EquipmentType::Pocket, "Pocket"},
    {EquipmentType::Location, "Location"},
    {EquipmentType::ThingsContainer, "ThingsContainer"},
    {EquipmentType::SM_Chr_Biker_Male_01, "SM_Chr_Biker_Male_01"},
    {EquipmentType::SM_Chr_Criminal_Male_01, "SM_Chr_Criminal_Male_01"},
    {EquipmentType::SM_Chr_Homeless_Male_01, "SM_Chr_Homeless_Male_01"},
    {EquipmentType::SM_Chr_Zombie_Male_01, "SM_Chr_Zombie_Male_01"},
    {EquipmentType::SM_Wep_Bat_Metal_01, "SM_Wep_Bat_Metal_01"},
    {EquipmentType::SM_Wep_Bat_Wood_01, "SM_Wep_Bat_Wood_01"},
    {EquipmentType::SM_Wep_Bat_Wood_02, "SM_Wep_Bat_Wood_02"},
    {EquipmentType::SM_Wep_Butcher_01, "SM_Wep_Butcher_01"},
    {EquipmentType::SM_Wep_Crowbar_01, "SM_Wep_Crowbar_01"},
    {EquipmentType::SM_Wep_FireAxe_01, "SM_Wep_FireAxe_01"},
    {EquipmentType::SM_Wep_Hammer_01, "SM_Wep_Hammer_01"},
    {EquipmentType::SM_Wep_Katana_01, "SM_Wep_Katana_01"},
    {EquipmentType::SM_Wep_AssaultRifle_01, "SM_Wep_AssaultRifle_01"},
    {EquipmentType::SM_Wep_AssaultRifle_02, "SM_Wep_AssaultRifle_02"},
    {EquipmentType::SM_Wep_AssaultRifle_03, "SM_Wep_AssaultRifle_03"},
    {EquipmentType::SM_Wep_Hybrid_01, "SM_Wep_Hybrid_01"},
    {EquipmentType::SM_Wep_Hybrid_02, "SM_Wep_Hybrid_02"},
    {EquipmentType::SM_Wep_MachineGun_02, "SM_Wep_MachineGun_02"},
    {EquipmentType::SM_Wep_Revolver_01, "SM_Wep_Revolver_01"},
    {EquipmentType::Foundation, "Foundation"},
    {EquipmentType::Wall, "Wall"},
    {EquipmentType::Window, "Window"},
    {EquipmentType::Doorway, "Doorway"},
    {EquipmentType::BowTree, "BowTree"},
    {EquipmentType::BowTreeAdv, "BowTreeAdv"},
    {EquipmentType::BowUpgraded, "BowUpgraded"},
    {EquipmentType::MagicRed, "MagicRed"},
    {EquipmentType::MagicBlue, "MagicBlue"},
    {EquipmentType::MagicCross, "MagicCross"},
    {EquipmentType::MagicHorns, "MagicHorns"},
    {EquipmentType::MagicRedAdv, "MagicRedAdv"},
    {EquipmentType::MagicHornsAdv, "MagicHornsAdv"},
    {EquipmentType::Sword_Small_03, "Sword_Small_03"},
    {EquipmentType::Sword_Small_06, "Sword_Small_06"},
    {EquipmentType::Sword_Medium_09, "Sword_Medium_09"},
    {EquipmentType::Sword_Large_02, "Sword_Large_02"},
    {EquipmentType::Mace_Large_02, "Mace_Large_02"},
    {EquipmentType::WarHammer_Large_03, "WarHammer_Large_03"},
    {EquipmentType::Axe_Large_01, "Axe_Large_01"},
    {EquipmentType::YellowGirl, "YellowGirl"},
    {EquipmentType::VosselGreen, "VosselGreen"},
    {EquipmentType::VosselYellow, "VosselYellow"},
    {EquipmentType::ZombieOstrelle, "ZombieOstrelle"},
    {EquipmentType::BarbarianGiant, "BarbarianGiant"},
    {EquipmentType::Chr_Demon_01, "Chr_Demon_01"},
    {EquipmentType::Big_Ork, "Big_Ork"},
    {EquipmentType::MutantGuy, "MutantGuy"},
    {EquipmentType::RedDemon, "RedDemon"},
    {EquipmentType::Tree015, "Tree015"},
    {EquipmentType::Stall03, "Stall03"},
    {EquipmentType::TreeDead, "TreeDead"},
    {EquipmentType::TreePine, "TreePine"},
    {EquipmentType::Crate_Ornate, "Crate_Ornate"},
    {EquipmentType::Dwarft, "Dwarft"},
    {EquipmentType::CrystalRock, "CrystalRock"},
    {EquipmentType::Tree02, "Tree02"},
    {EquipmentType::Gems1, "Gems1"},
    {EquipmentType::Gems2, "Gems2"},
    {EquipmentType::Gems3, "Gems3"},
    {EquipmentType::Gems4, "Gems4"},
    {EquipmentType::Gems5, "Gems5"},
    {EquipmentType::Gems6, "Gems6"},
    {EquipmentType::Gold1, "Gold1"},
    {EquipmentType::Gold2, "Gold2"},
    {EquipmentType::Gold3, "Gold3"},
    {EquipmentType::SkipRewarded, "SkipRewarded"},
    {EquipmentType::SM_Wep_Bomb_Propane_01, "SM_Wep_Bomb_Propane_01"},
    {EquipmentType::SM_Wep_Grenade_01, "SM_Wep_Grenade_01"},
    {EquipmentType::SM_Wep_PipeBomb_01, "SM_Wep_PipeBomb_01"},
    {EquipmentType::Guliotine, "Guliotine"},
    {EquipmentType::Gallows, "Gallows"},
    {EquipmentType::ElecticChair, "ElecticChair"},
    {EquipmentType::HazmatQuibbet, "HazmatQuibbet"},
    {EquipmentType::BikerQuibbet, "BikerQuibbet"},
    {EquipmentType::BusinessQuibbet, "BusinessQuibbet"},
    {EquipmentType::ToiletQuibbet, "ToiletQuibbet"},
    {EquipmentType::CrabQuibbet, "CrabQuibbet"},
    {EquipmentType::Dwarf_Table, "Dwarf_Table"},
};

// Number 4 has no row, so NPC, number 5, is at index 4 and later categories are likewise one
// lower. Food is named here although EquipmentData's table has no list for it, so a name that
// converts to a category may still give null from TypesOf.
const std::pair<EquipmentCategory, std::string_view> kCategories[] = {
    {EquipmentCategory::None, "None"},
    {EquipmentCategory::Main, "Main"},
    {EquipmentCategory::Hand, "Hand"},
    {EquipmentCategory::Food, "Food"},
    {EquipmentCategory::NPC, "NPC"},
    {EquipmentCategory::Enemies, "Enemies"},
    {EquipmentCategory::Gems, "Gems"},
    {EquipmentCategory::SteelArms, "SteelArms"},
    {EquipmentCategory::FireArms, "FireArms"},
    {EquipmentCategory::Building, "Building"},
    {EquipmentCategory::Explosives, "Explosives"},
    {EquipmentCategory::Bows, "Bows"},
    {EquipmentCategory::MagicStaff, "MagicStaff"},
    {EquipmentCategory::Humans, "Humans"},
    {EquipmentCategory::NonNPC, "NonNPC"},
    {EquipmentCategory::Locations, "Locations"},
    {EquipmentCategory::Others, "Others"},
};

// Read only by ToString; no function here turns one of these names back into a SpecialOffer.
const std::pair<SpecialOffer, std::string_view> kOffers[] = {
    {SpecialOffer::none, "none"},
    {SpecialOffer::cool, "cool"},
    {SpecialOffer::popular, "popular"},
    {SpecialOffer::bestValue, "bestValue"},
    {SpecialOffer::crown, "crown"},
    {SpecialOffer::limited, "limited"},
};

const std::pair<PicsNames, std::string_view> kPics[] = {
    {PicsNames::CrystalStage, "CrystalStage"},
    {PicsNames::Gold, "Gold"},
    {PicsNames::Gems, "Gems"},
};

// Taking the array by reference lets N be deduced, so a new row needs no count updated. The scan
// is linear and returns the first match.
template <class E, size_t N>
std::string_view NameIn(const std::pair<E, std::string_view> (&table)[N], E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  // An unlisted number, such as 75 cast to EquipmentType, ends here with an empty view whose
  // data() is null, so it must not be used as a C string.
  return {};
}

template <class E, size_t N>
std::optional<E> ValueIn(const std::pair<E, std::string_view> (&table)[N], std::string_view name) {
  // The comparison is exact and case-sensitive: "gold1" does not find Gold1.
  for (const auto& [v, n] : table)
    if (n == name) return v;
  // Distinct from None: the name "None" returns the enumerator with value 0, while an unknown or
  // empty name returns no value at all.
  return std::nullopt;
}

}  // namespace

std::string_view ToString(EquipmentType type) { return NameIn(kTypes, type); }
std::string_view ToString(EquipmentCategory category) { return NameIn(kCategories, category); }
std::string_view ToString(SpecialOffer offer) { return NameIn(kOffers, offer); }
std::string_view ToString(PicsNames name) { return NameIn(kPics, name); }
std::optional<EquipmentType> EquipmentTypeFromName(std::string_view name) { return ValueIn(kTypes, name); }
std::optional<EquipmentCategory> EquipmentCategoryFromName(std::string_view name) { return ValueIn(kCategories, name); }

// The incoming count is ignored and overwritten with the number of rows, 88, because the returned
// pointer no longer carries the array size. The table is static, so the caller must not free it.
const std::pair<EquipmentType, std::string_view>* EquipmentTypeNames(int& count) {
  count = static_cast<int>(std::size(kTypes));
  return kTypes;
}

// Sets count to 17, which is also the number of Others, yet Others sits at index 16.
const std::pair<EquipmentCategory, std::string_view>* EquipmentCategoryNames(int& count) {
  count = static_cast<int>(std::size(kCategories));
  return kCategories;
}

}  // namespace game
