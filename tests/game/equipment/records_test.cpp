// Item records: clones, the category table, names and the stored form of the saved state.
#include <gtest/gtest.h>

#include "engine/reflect/json_text.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_types_registry.h"

using namespace game;

// Catalogue records serve as patterns for many live items, so a change to a clone must never reach
// its source. The id, amount and title are changed on the clone and the source is checked for its
// old values, while the sounds and the `canCombine` default must have come across.
TEST(ItemRecords, CloneHasItsOwnSavedState) {
  EquipmentPassport catalogue;
  catalogue.title = "Sword";
  catalogue.equipmentType = EquipmentType::Sword_Small_03;
  catalogue.Sounds["Sounds/Swing"] = SoundsTitles::attack;
  auto live = catalogue.Clone();
  EXPECT_TRUE(live->eqSer.id.empty()) << "a clone has no id until its creator gives it one";
  live->eqSer.id = "x";
  live->eqSer.amount = 5;
  live->title = "changed";
  EXPECT_EQ(catalogue.eqSer.amount, 0);
  EXPECT_TRUE(catalogue.eqSer.id.empty());
  EXPECT_EQ(catalogue.title, "Sword");
  EXPECT_EQ(live->Sounds.at("Sounds/Swing"), SoundsTitles::attack);
  EXPECT_TRUE(live->canCombine);
}

TEST(ItemRecords, CategoryTableLookups) {
  // For a category without an entry TypesOf returns null and not an empty list, so callers have to
  // check. `size` is not looked at in that case.
  struct Case {
    EquipmentCategory category;
    bool hasEntry;
    size_t size;
  };
  const Case cases[] = {
      {EquipmentCategory::Food, false, 0},
      {static_cast<EquipmentCategory>(4), false, 0},
      {EquipmentCategory::NPC, true, 11},
      {EquipmentCategory::Gems, true, 10},
      {EquipmentCategory::Main, true, 4},
  };
  for (const Case& c : cases) {
    const auto* list = EquipmentData::TypesOf(c.category);
    ASSERT_EQ(list != nullptr, c.hasEntry) << static_cast<int>(c.category);
    if (list) {
      EXPECT_EQ(list->size(), c.size);
    }
  }
  // A type under two categories.
  EXPECT_TRUE(EquipmentData::Contains(EquipmentCategory::NPC, EquipmentType::ZombieOstrelle));
  // The same type belongs to NPC as well, so a type alone does not settle an item's category.
  EXPECT_TRUE(EquipmentData::Contains(EquipmentCategory::Enemies, EquipmentType::ZombieOstrelle));
  EXPECT_FALSE(EquipmentData::Contains(EquipmentCategory::Humans, EquipmentType::ZombieOstrelle));
  EXPECT_EQ(EquipmentData::TypesOf(EquipmentCategory::Building)->front(), EquipmentType::Guliotine);
  // The name is looked up within the given category only. A name that Bows lacks gives -1, even if
  // it exists elsewhere, and callers must not use that as a type.
  EXPECT_EQ(EquipmentSubCategoriesEditor(EquipmentCategory::Bows, "BowUpgraded").equipmentType, 2);
  EXPECT_EQ(EquipmentSubCategoriesEditor(EquipmentCategory::Bows, "Sword").equipmentType, -1);
}

// Saved records hold the numbers and lookups go by name, so both are fixed, odd spellings
// included. Correcting a name or closing the gap at 75 would break stored items.
TEST(ItemRecords, NamesKeepTheirExactSpellingAndNumbers) {
  struct Case {
    EquipmentType type;
    int number;
    const char* name;
  };
  const Case cases[] = {{EquipmentType::Dwarft, 63, "Dwarft"},
                        {EquipmentType::ElecticChair, 82, "ElecticChair"},
                        {EquipmentType::Guliotine, 80, "Guliotine"},
                        {EquipmentType::SkipRewarded, 76, "SkipRewarded"},
                        {EquipmentType::Dwarf_Table, 88, "Dwarf_Table"}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.type), c.number);
    EXPECT_EQ(ToString(c.type), c.name);
    EXPECT_EQ(EquipmentTypeFromName(c.name), c.type);
  }
  EXPECT_EQ(ToString(static_cast<EquipmentType>(75)), "") << "75 is reserved";
  // Filled in by the call. It counts names and not the highest number, so a reserved number
  // without a name is left out.
  int count = 0;
  EquipmentTypeNames(count);
  EXPECT_EQ(count, 88);
  EXPECT_EQ(ToString(EquipmentCategory::Others), "Others");
  EXPECT_EQ(static_cast<int>(EquipmentCategory::NPC), 5);
}

TEST(ItemRecords, SavedStateStoresEveryFieldButWorkingTimeInOrder) {
  // The field tables must be registered before the records can be turned into text or back.
  RegisterEquipmentTypes();
  EqPassSerializable s;
  s.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // Not 0, so that a value slipping into the text would show when it is read back.
  s.workingTime = 99;
  s.amount = 3;
  s.pos = {1, 2, 3};
  std::string text = engine::JsonText::ToJson(s);
  EXPECT_EQ(text.find("workingTime\""), std::string::npos);
  // `rfind` with position 0 tests for a prefix: the text has to begin with the id, directly
  // followed by the health.
  EXPECT_EQ(text.rfind("{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"healthAmount\":0,", 0), 0u) << text;
  const char* order[] = {"\"healthAmount\"", "\"itemSpeed\"", "\"prefabName\"", "\"amount\"", "\"parentStr\"",
                         "\"CanUse\"", "\"EffectName\"", "\"photonViewId\"", "\"pos\"", "\"rot\"", "\"scale\""};
  // Each key is searched from where the previous one was found. A key standing too early is
  // therefore missed and reported as out of order.
  size_t at = 0;
  for (const char* key : order) {
    size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " out of order in " << text;
    at = found;
  }
  auto back = engine::JsonText::FromJson<EqPassSerializable>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->workingTime, 0) << "not stored, so it reads back as 0";
  EXPECT_EQ(back->amount, 3);
  EXPECT_EQ(back->pos, engine::Vector3(1, 2, 3));
}

// The text gives 5, 52 and 3 for the enums, which must come out as NPC, ZombieOstrelle and
// bestValue. A key the record does not know is skipped without an error, and a field the text
// leaves out keeps the value the record already had.
TEST(ItemRecords, StoredNumbersReadBackAsTheRightEnums) {
  RegisterEquipmentTypes();
  // A saved record as an older build wrote it: the numbers are the contract.
  const char* golden =
      R"({"title":"Zombie","equipmentCategory":5,"equipmentType":52,"special_offer":3,"canCombine":false,)"
      R"("eqSer":{"id":"a","amount":2,"unknownKey":7}})";
  EquipmentPassport p;
  std::string error;
  ASSERT_TRUE(engine::JsonText::FromJsonOverwrite(golden, p, &error)) << error;
  EXPECT_EQ(p.equipmentCategory, EquipmentCategory::NPC);
  EXPECT_EQ(p.equipmentType, EquipmentType::ZombieOstrelle);
  EXPECT_EQ(p.special_offer, SpecialOffer::bestValue);
  EXPECT_FALSE(p.canCombine);
  EXPECT_EQ(p.eqSer.amount, 2);
  EXPECT_EQ(p.priceGold, 0) << "missing keys keep their defaults";
}
