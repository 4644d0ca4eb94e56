// The shipped item catalogue: every file loads, the category table is covered, bodies exist,
// stage cards are numbered and titles agree with the string table.
#include <gtest/gtest.h>

#include <set>

#include "engine/content/data_asset.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/equipment_data.h"
#include "tests/support/content_files.h"

using namespace engine;
using namespace game;
using namespace content_data;

namespace {

// Keys of `object` that are not stored fields of `type` (unknown keys would be dropped silently).
std::vector<std::string> UnknownKeys(const Json& object, const TypeInfo& type) {
  std::vector<std::string> out;
  // Only the top level is walked: a nested object counts as one key and its own members are not
  // looked into, so the caller checks "eqSer" with a second call. An empty result means that all
  // the keys at this level are known.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const FieldInfo* field = type.FindField(it.key());
    // A key that names an existing field still counts as unknown when that field is not stored.
    if (!field || !field->stored()) out.push_back(it.key());
  }
  return out;
}

// Records of these three categories must have an empty prefab, so the body test asks this before
// it applies the naming and scale rules.
bool IsStructural(const EquipmentPassport& p) {
  return p.equipmentCategory == EquipmentCategory::Main || p.equipmentCategory == EquipmentCategory::Gems ||
         p.equipmentCategory == EquipmentCategory::Locations;
}

}  // namespace

TEST(Catalogue, EveryFileLoadsCleanlyWithOnlyKnownKeys) {
  PrepareContent();
  const auto paths = CataloguePaths();
  // With no paths the loop would check nothing and the test would pass.
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Json doc;
    std::string why;
    // Fatal, because the checks below read `doc`. It ends the whole test, so files later in the
    // list are not examined until this one parses.
    ASSERT_TRUE(JsonText::Parse(ReadContentFile(path + ".json"), doc, why)) << why;
    EXPECT_EQ(doc.value("type", std::string()), "EquipmentPassport");
    ASSERT_TRUE(doc.contains("data") && doc["data"].is_object());
    const Json& data = doc["data"];
    EXPECT_EQ(UnknownKeys(data, TypeOf<EquipmentPassport>()), std::vector<std::string>{});
    // "eqSer" may be left out of a file; only when present are its keys checked against its own
    // type.
    if (data.contains("eqSer")) {
      EXPECT_EQ(UnknownKeys(data["eqSer"], TypeOf<EqPassSerializable>()), std::vector<std::string>{});
    }

    // A new capture per path, opened before the load, ties the counts and the quoted message to
    // this file.
    LogCapture log;
    EXPECT_NE(Resources::Load<EquipmentPassport>(path), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0)
        << (log.Entries().empty() ? "" : log.Entries().front().message);
  }
  EXPECT_EQ(Catalogue().size(), paths.size());
}

TEST(Catalogue, CoversTheCategoryTableUnderPrimaryCategories) {
  // Several records may share a type, hence a set. The loop over the records checks that the table
  // lists each record's type; the loop over the table then checks the other direction.
  std::set<EquipmentType> present;
  for (const auto& e : Catalogue()) {
    present.insert(e.record->equipmentType);
    EXPECT_TRUE(EquipmentData::Contains(e.record->equipmentCategory, e.record->equipmentType))
        << e.path << ": its category does not list " << ToString(e.record->equipmentType);
  }
  for (const auto& [category, types] : EquipmentData::Categories()) {
    if (category == EquipmentCategory::None) continue;
    for (EquipmentType type : types)
      EXPECT_TRUE(present.count(type)) << "no record of " << ToString(type) << " (" << ToString(category) << ")";
  }
  for (EquipmentType kind : {EquipmentType::Scene, EquipmentType::Person, EquipmentType::Pocket})
    EXPECT_TRUE(present.count(kind)) << ToString(kind);
}

TEST(Catalogue, BodiesAreTemplatesNamedAfterTheirType) {
  for (const auto& e : Catalogue()) {
    SCOPED_TRACE(e.path);
    const EquipmentPassport& p = *e.record;
    const std::string& prefab = p.prefab.path();
    if (IsStructural(p)) {
      EXPECT_TRUE(prefab.empty()) << "containers, packs and stage cards have no body";
      continue;
    }
    // An inactive item may go without a body and leaves at the empty check below. If it does name
    // one, the path, load and scale checks still apply.
    if (p.eqSer.isActive) {
      EXPECT_FALSE(prefab.empty()) << "an item shown in the scene needs a body";
    }
    if (prefab.empty()) continue;
    EXPECT_EQ(prefab, "Templates/" + std::string(ToString(p.equipmentType)));
    auto body = Resources::Load<Template>(prefab);
    ASSERT_NE(body, nullptr) << prefab;
    EXPECT_EQ(body->name(), ToString(p.equipmentType));
    EXPECT_GT(p.eqSer.scale, 0.0f) << "a zero scale hides the body";
  }
}

TEST(Catalogue, StageCardsAreNumberedInOrder) {
  // Borrowed pointers in catalogue order, which is the order being tested; nothing here sorts
  // them.
  std::vector<const EquipmentPassport*> cards;
  for (const auto& e : Catalogue())
    if (e.record->equipmentType == EquipmentType::Location) cards.push_back(e.record.get());
  ASSERT_EQ(cards.size(), 4u);
  for (size_t i = 0; i < cards.size(); ++i) {
    // Ids count from zero and levels from one: card 0 has id "0" and goes with Level1, card 3 has
    // id "3" and goes with Level4.
    EXPECT_EQ(cards[i]->eqSer.id, std::to_string(i)) << "card " << i << " loads Level" << i + 1;
    EXPECT_EQ(cards[i]->equipmentCategory, EquipmentCategory::Locations);
    // The first card has no predecessor, and `i - 1` would wrap round for an unsigned zero. The
    // comparison is strict, so two cards with the same minLevel fail.
    if (i > 0) {
      EXPECT_GT(cards[i]->eqSer.minLevel, cards[i - 1]->eqSer.minLevel);
    }
  }
}

TEST(Catalogue, TitlesAgreeWithTheEnglishTable) {
  const auto& english = TableParse("en");
  ASSERT_TRUE(english.ok()) << english.error;
  for (const auto& e : Catalogue()) {
    const EquipmentPassport& p = *e.record;
    // A stage card's title is looked up as a key, while other records hold the finished English
    // text, which must equal the table's text for their type.
    if (p.equipmentType == EquipmentType::Location) {
      EXPECT_NE(english.table->GetEntry(p.title), nullptr) << e.path << ": a stage title is a string key";
    } else {
      EXPECT_EQ(p.title, english.table->GetLocalizedString(ToString(p.equipmentType))) << e.path;
    }
  }
}

TEST(Catalogue, PricesPacksAndStackingAreConsistent) {
  for (const auto& e : Catalogue()) {
    const EquipmentPassport& p = *e.record;
    SCOPED_TRACE(e.path);
    EXPECT_GE(p.priceGold, 0);
    EXPECT_GE(p.priceGems, 0);
    EXPECT_GE(p.sellPrice, 0);
    // Selling must lose gold: a price of 1 allows only a sellPrice of 0. An item priced in gems
    // alone skips this check and the next, so its sellPrice just has to be non-negative.
    if (p.priceGold > 0) {
      EXPECT_LT(p.sellPrice, p.priceGold);
    }
    if (p.priceGold == 0 && p.priceGems == 0) {
      EXPECT_EQ(p.sellPrice, 0) << "a free item sells for nothing";
    }
    if (p.equipmentCategory == EquipmentCategory::Gems) {
      EXPECT_GT(p.eqSer.amount, 0) << "a pack pays its amount";
      EXPECT_TRUE(p.canCombine);
    }
    if (p.equipmentCategory == EquipmentCategory::Main) {
      EXPECT_FALSE(p.canCombine);
    }
  }
}
