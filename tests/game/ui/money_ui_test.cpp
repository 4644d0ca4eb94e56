// The HUD's money display in the shipped base scene: it follows every money event with group marks,
// keeps the scene's texts until the player record has arrived, and stops following while disabled.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/l10n/number_format.h"
#include "engine/ui/text.h"
#include "game/equipment/player_info.h"
#include "game/ui/money_ui.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

// Loads Level1, takes the money display from the HUD's last child, and drives it through the
// player record that the platform service holds. Each test changes gold or gems with the record's
// own setters and reads the two labels straight afterwards. No frame is played in between, so a
// label has to be updated inside the setter call itself.
struct Money : game::test::LevelScene {
  MoneyUI* money = nullptr;
  PlayerInfo* player = nullptr;

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    Transform* hud = hub->UiController->transform();
    // With no children the index below would be -1, so an empty HUD stops the test here.
    ASSERT_GT(hud->childCount(), 0);
    money = hud->GetChild(hud->childCount() - 1)->gameObject()->GetComponent<MoneyUI>();
    ASSERT_NE(money, nullptr) << "the money display is the HUD's last child";
    player = PlatformSDK::Instance.Get()->PlayerInfo.get();
    ASSERT_NE(player, nullptr);
  }
  std::string Gold() const { return money->moneyCount->text(); }
  std::string Gems() const { return money->gemsCount->text(); }
};

TEST_F(Money, FollowsEveryMoneyEventWithGroupMarks) {
  EXPECT_EQ(Gold(), FormatNumber(player->Gold(), "N0")) << "shown at start";
  const struct {
    int gold, gems;
    const char* goldText;
    const char* gemsText;
  } rows[] = {
      {0, 0, "0", "0"},
      {999, 1000, "999", "1,000"},
      {1234567, 12, "1,234,567", "12"},
      {std::numeric_limits<int>::max(), 5, "2,147,483,647", "5"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.goldText);
    // Gold is checked before gems are set, so the gold event alone must refresh its label.
    player->SetGold(r.gold);
    EXPECT_EQ(Gold(), r.goldText);
    player->SetGems(r.gems);
    EXPECT_EQ(Gems(), r.gemsText);
    EXPECT_EQ(money->prevMoneyVal, r.gold);
    EXPECT_EQ(money->prevGemsVal, r.gems);
  }
  // Paying through the adder raises the same event.
  player->SetGold(10);
  // 10 + 1990 = 2000, a sum chosen to need a group mark, so the text also shows that the adder's
  // result was formatted.
  player->AddGold(1990);
  EXPECT_EQ(Gold(), "2,000");
}

TEST_F(Money, KeepsItsTextsUntilTheRecordArrivesAndWhileDisabled) {
  player->SetGold(5);
  player->SetGems(6);
  sdk = PlatformSDK::Instance.Get();
  // With the flag down the record still takes 70000, but the label keeps "5". The new amount
  // appears only with the next event after the flag is raised.
  sdk->isPlayerDataRecieved = false;
  player->SetGold(70000);
  EXPECT_EQ(Gold(), "5");
  EXPECT_EQ(Gems(), "6");
  sdk->isPlayerDataRecieved = true;
  player->SetGems(8);  // one event shows both
  EXPECT_EQ(Gold(), "70,000");
  EXPECT_EQ(Gems(), "8");

  money->SetEnabled(false);
  player->SetGold(1);
  EXPECT_EQ(Gold(), "70,000");
  money->SetEnabled(true);
  EXPECT_EQ(Gold(), "1") << "enabling shows the record at once";
  player->SetGold(2);
  EXPECT_EQ(Gold(), "2") << "and follows it again, once";
}

}  // namespace
