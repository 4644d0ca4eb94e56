#pragma once

#include <optional>
#include <string_view>

namespace game {

/// Kind of an item. The numbers are stored in saved data and must never change.
enum class EquipmentType {
  None = 0, Hand = 1, Axe = 2, PickAxe = 3, BackPack = 4, Scene = 5, Person = 6, Pocket = 7, Location = 8,
  ThingsContainer = 9, SM_Chr_Biker_Male_01 = 10, SM_Chr_Criminal_Male_01 = 11, SM_Chr_Homeless_Male_01 = 12,
  SM_Chr_Zombie_Male_01 = 13, SM_Wep_Bat_Metal_01 = 14, SM_Wep_Bat_Wood_01 = 15, SM_Wep_Bat_Wood_02 = 16,
  SM_Wep_Butcher_01 = 17, SM_Wep_Crowbar_01 = 18, SM_Wep_FireAxe_01 = 19, SM_Wep_Hammer_01 = 20,
  SM_Wep_Katana_01 = 21, SM_Wep_AssaultRifle_01 = 22, SM_Wep_AssaultRifle_02 = 23, SM_Wep_AssaultRifle_03 = 24,
  SM_Wep_Hybrid_01 = 25, SM_Wep_Hybrid_02 = 26, SM_Wep_MachineGun_02 = 27, SM_Wep_Revolver_01 = 28,
  Foundation = 29, Wall = 30, Window = 31, Doorway = 32, BowTree = 33, BowTreeAdv = 34, BowUpgraded = 35,
  MagicRed = 36, MagicBlue = 37, MagicCross = 38, MagicHorns = 39, MagicRedAdv = 40, MagicHornsAdv = 41,
  Sword_Small_03 = 42, Sword_Small_06 = 43, Sword_Medium_09 = 44, Sword_Large_02 = 45, Mace_Large_02 = 46,
  WarHammer_Large_03 = 47, Axe_Large_01 = 48, YellowGirl = 49, VosselGreen = 50, VosselYellow = 51,
  ZombieOstrelle = 52, BarbarianGiant = 53, Chr_Demon_01 = 54, Big_Ork = 55, MutantGuy = 56, RedDemon = 57,
  Tree015 = 58, Stall03 = 59, TreeDead = 60, TreePine = 61, Crate_Ornate = 62, Dwarft = 63, CrystalRock = 64,
  Tree02 = 65, Gems1 = 66, Gems2 = 67, Gems3 = 68, Gems4 = 69, Gems5 = 70, Gems6 = 71, Gold1 = 72, Gold2 = 73,
  Gold3 = 74,
  // 75 is reserved.
  SkipRewarded = 76, SM_Wep_Bomb_Propane_01 = 77, SM_Wep_Grenade_01 = 78, SM_Wep_PipeBomb_01 = 79,
  Guliotine = 80, Gallows = 81, ElecticChair = 82, HazmatQuibbet = 83, BikerQuibbet = 84, BusinessQuibbet = 85,
  ToiletQuibbet = 86, CrabQuibbet = 87, Dwarf_Table = 88,
};

/// Category of an item. The numbers are stored and must never change.
enum class EquipmentCategory {
  None = 0, Main = 1, Hand = 2, Food = 3,
  // 4 is reserved.
  NPC = 5, Enemies = 6, Gems = 7, SteelArms = 8, FireArms = 9, Building = 10, Explosives = 11, Bows = 12,
  MagicStaff = 13, Humans = 14, NonNPC = 15, Locations = 16, Others = 17,
};

/// Badge on an item's shop card.
enum class SpecialOffer { none = 0, cool = 1, popular = 2, bestValue = 3, crown = 4, limited = 5 };

/// Keys of the game configuration's picture table.
enum class PicsNames { CrystalStage = 0, Gold = 1, Gems = 2 };

/// Name of a type as written in content and used as a localization key ("" for an unnamed number).
std::string_view ToString(EquipmentType type);
std::string_view ToString(EquipmentCategory category);
std::string_view ToString(SpecialOffer offer);
std::string_view ToString(PicsNames name);
std::optional<EquipmentType> EquipmentTypeFromName(std::string_view name);
std::optional<EquipmentCategory> EquipmentCategoryFromName(std::string_view name);

/// Every named value, in number order.
const std::pair<EquipmentType, std::string_view>* EquipmentTypeNames(int& count);
const std::pair<EquipmentCategory, std::string_view>* EquipmentCategoryNames(int& count);

}  // namespace game
