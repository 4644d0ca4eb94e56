// The shipped locales and string table: every key the game shows has a real text in every locale.
#include <gtest/gtest.h>

#include "engine/l10n/locale.h"
#include "tests/support/content_files.h"

using namespace engine;
using namespace game;
using namespace content_data;

namespace {

/// Every key the game looks up: fixed texts, item names and descriptions, tabs, views and stage titles.
std::vector<std::string> RequiredKeys() {
  // The two bytes D0 A1 are the UTF-8 form of the Cyrillic letter Es. The hex escape ends where it
  // should because the following "r" is not a hex digit; a following letter from a to f would be
  // swallowed into it.
  std::vector<std::string> keys = {
      "Close", "No Ads", "Ad is not ready", "Leave the game", "Quit the game", "Cancel", "Quit", "6", "7",
      "Please wait", "Data loading in progress", "Preparing", "Looking", "Sharpening", "Putting",
      "Protect_crystal", "Protect_crystal_desc", "\xD0\xA1rystal_died", "\xD0\xA1rystal_died_desc", "Daily Spin",
      "pcs", "Congratulations", "You won the", "Claim", "Insufficient funds", "You do not have enough gold coins",
      // View titles.
      "None", "PersonalView", "Shop", "BuyerShop", "Inventory", "Victory", "LuckySpin", "BottomInventory", "Offer",
      "Stages", "Defeat"};
  // Filled by the call below with the number of names, then reused for the categories.
  int n = 0;
  const auto* types = EquipmentTypeNames(n);
  for (int i = 0; i < n; ++i) {
    // Each type needs two texts, its name and the same key with "_desc" added; categories further
    // down need just the name.
    keys.emplace_back(types[i].second);
    keys.push_back(std::string(types[i].second) + "_desc");
  }
  const auto* categories = EquipmentCategoryNames(n);
  for (int i = 0; i < n; ++i) keys.emplace_back(categories[i].second);
  for (const auto& e : Catalogue())
    if (e.record->equipmentType == EquipmentType::Location) keys.push_back(e.record->title);
  // std::unique drops only neighbouring duplicates, so the sort must come first. A repeated key
  // would otherwise weigh more than once in the share of copied texts.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace

TEST(StringTable, LocalesAreTheFiveLanguagesInOrder) {
  auto parse = ParseLocaleList(ReadContentFile("Localization/Locales.json"));
  ASSERT_TRUE(parse.ok()) << parse.error;
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(parse.warnings.empty()) << parse.warnings.front();
  const std::vector<Locale> expected = {Locale::Make("English", "en"), Locale::Make("Russian", "ru"),
                                        Locale::Make("Turkish", "tr"), Locale::Make("Spanish", "es"),
                                        Locale::Make("Portuguese", "pt")};
  EXPECT_EQ(parse.locales, expected);
}

TEST(StringTable, EveryRequiredKeyHasTextInEveryLocale) {
  const auto keys = RequiredKeys();
  // Guards the loops below against passing on a key list that has shrunk to almost nothing.
  ASSERT_GT(keys.size(), 200u);
  for (const std::string& code : LocaleCodes()) {
    const auto& parse = TableParse(code);
    ASSERT_TRUE(parse.ok()) << code << ": " << parse.error;
    EXPECT_TRUE(parse.warnings.empty()) << code << ": " << parse.warnings.front();
    for (const std::string& key : keys) {
      const StringTableEntry* entry = parse.table->GetEntry(key);
      EXPECT_TRUE(entry && !entry->value.empty()) << code << ": no text for '" << key << "'";
    }
  }
}

TEST(StringTable, OtherLocalesAreTranslatedNotCopied) {
  const auto keys = RequiredKeys();
  const auto& english = TableParse("en");
  ASSERT_TRUE(english.ok());
  for (const std::string& code : LocaleCodes()) {
    // English would match itself on every key.
    if (code == "en") continue;
    const auto& parse = TableParse(code);
    ASSERT_TRUE(parse.ok()) << code;
    std::vector<std::string> copied;
    for (const std::string& key : keys)
      if (parse.table->GetLocalizedString(key) == english.table->GetLocalizedString(key)) copied.push_back(key);
    // Up to a tenth of the texts may equal the English. Multiplying avoids a rounded division:
    // with 230 keys, 23 copies pass (230 <= 230) and 24 fail (240 > 230). A failure implies at
    // least one copy, so front() has an element to show.
    EXPECT_LE(copied.size() * 10, keys.size()) << code << ": " << copied.size() << " of " << keys.size()
                                               << " texts equal the English, first '" << copied.front() << "'";
  }
}

TEST(StringTable, CrystalKeysStartWithCyrillicEs) {
  const auto& parse = TableParse("en");
  ASSERT_TRUE(parse.ok());
  for (const char* suffix : {"", "_desc"}) {
    EXPECT_NE(parse.table->GetEntry(std::string("\xD0\xA1rystal_died") + suffix), nullptr) << suffix;
    // Both spellings look alike on screen but differ in bytes, so the Latin one must be absent as
    // well as the Cyrillic one present.
    EXPECT_EQ(parse.table->GetEntry(std::string("Crystal_died") + suffix), nullptr) << "Latin C" << suffix;
  }
}
