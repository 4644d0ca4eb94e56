// The stage list of the shipped base scene: one card per location record at each show, lowest level
// first; a card loads its stage (the current one too) and puts the list away; ids map to levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment_passport.h"
#include "game/ui/stage_view.h"
#include "game/ui/stages_item_ui.h"
#include "game/ui/ui_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

struct Stages : game::test::LevelScene {
  StageView* view = nullptr;

  void SetUp() override {
    LevelScene::SetUp();
    ASSERT_NO_FATAL_FAILURE(LoadLevel(SceneNames::Level1));
    view = hub->UiView->FindView<StageView>(EquipViewTypes::Stages);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->stagesItemsContainer.Get(), nullptr);
  }

  /// The cards in the container, in order, as the player sees them (inactive ones are on their way out).
  std::vector<StagesItemUI*> Cards() const {
    std::vector<StagesItemUI*> out;
    Transform* box = view->stagesItemsContainer.Get();
    for (int i = 0; i < box->childCount(); ++i) {
      GameObject* go = box->GetChild(i)->gameObject();
      if (auto* card = go->GetComponent<StagesItemUI>(); card && go->activeSelf()) out.push_back(card);
    }
    return out;
  }
  StagesItemUI* CardTitled(const std::string& title) const {
    for (StagesItemUI* c : Cards())
      if (c->title->text() == title) return c;
    return nullptr;
  }
  /// Taps the card through the stages button of the control canvas, as the player opens the list.
  void OpenThroughStagesButton() {
    GameObject* button = GameObject::Find("ControlCanvas/Content/StagesButton");
    if (!button) {
      // The control canvas shows only while an NPC is steered; its stored call is what matters.
      Transform* t = GameObject::Find("ControlCanvas")->transform()->Find("Content/StagesButton");
      ASSERT_NE(t, nullptr);
      button = t->gameObject();
    }
    button->GetComponent<Button>()->onClick.Invoke();
  }
};

TEST_F(Stages, EveryShowBuildsOneCardPerLocationLowestLevelFirstEqualLevelsInCatalogueOrder) {
  // Two more locations sharing the third stage's level, put before everything in the catalogue.
  for (const char* id : {"5", "6"}) {
    auto p = ext->GetEquipmentByType(EquipmentType::Location)->Clone();
    p->eqSer.id = id;
    p->eqSer.minLevel = 2;
    p->title = std::string("Extra") + id;
    loaderEq->eqRes.insert(loaderEq->eqRes.begin(), p);
  }
  // Catalogue order now: "6", "5", then the shipped ones; the level-2 group keeps it.
  const std::vector<std::string> ids{"0", "1", "6", "5", "2", "3"};
  const std::vector<std::string> titles{"Sandbox", "Crystal defence", "", "", "Forest", "Battle arena"};

  for (int show = 0; show < 3; ++show) {
    SCOPED_TRACE(show);
    ASSERT_NO_FATAL_FAILURE(OpenThroughStagesButton());
    EXPECT_TRUE(view->content->activeSelf());
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), ids.size()) << "a show over a show must not add a second set";
    ASSERT_EQ(view->itemUis.size(), ids.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i]->passport->eqSer.id, ids[i]);
      EXPECT_EQ(view->itemUis[i].Get(), cards[i]);
      // The localized text of the record's key (the extras' keys are not in the table).
      if (!titles[i].empty()) {
        EXPECT_EQ(cards[i]->title->text(), titles[i]);
      }
    }
    EXPECT_FALSE(cards[0]->_image->texture().empty()) << "the location's picture";
    Frames(1);
    EXPECT_EQ(view->stagesItemsContainer->childCount(), static_cast<int>(ids.size())) << "old cards are gone";
  }
  hub->UiView->HideView(EquipViewTypes::Stages);
  EXPECT_FALSE(view->content->activeSelf());
  EXPECT_TRUE(view->itemUis.empty());
  Frames(1);
  EXPECT_EQ(view->stagesItemsContainer->childCount(), 0);
}

TEST_F(Stages, ACardLoadsItsStageAndHidesTheList) {
  const struct {
    const char* title;
    SceneNames scene;
  } rows[] = {{"Forest", SceneNames::Level3}, {"Sandbox", SceneNames::Level1}, {"Sandbox", SceneNames::Level1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.title);
    const SceneNames before = loader->currScene;
    ASSERT_NO_FATAL_FAILURE(OpenThroughStagesButton());
    StagesItemUI* card = CardTitled(r.title);
    ASSERT_NE(card, nullptr);
    // A scripted run taps a card by its path: the card is named after its title key.
    EXPECT_EQ(view->stagesItemsContainer->Find(card->passport->title), card->transform());
    card->button->Press();
    EXPECT_FALSE(view->content->activeSelf());
    EXPECT_TRUE(view->itemUis.empty());
    // The old level is torn down even when it is the one chosen again.
    EXPECT_FALSE(hub->levelPrepared()) << "from " << ToString(before);
    ASSERT_TRUE(RunUntilLevelChanged());
    EXPECT_EQ(loader->currScene, r.scene);
    Frames(1);
    EXPECT_EQ(view->stagesItemsContainer->childCount(), 0);
  }
}

TEST(StageIds, MapToTheNextLevelOrFallBackToTheFirst) {
  const struct {
    const char* id;
    SceneNames scene;
  } rows[] = {
      {"0", SceneNames::Level1}, {"1", SceneNames::Level2}, {"2", SceneNames::Level3},
      {"7", SceneNames::Level8}, {"8", SceneNames::Level1},  // "Level9" does not exist; Map is not a stage
      {"-1", SceneNames::Level1}, {"", SceneNames::Level1},  {"x", SceneNames::Level1},
      {"1 ", SceneNames::Level1}, {" 1", SceneNames::Level1}, {"1.0", SceneNames::Level1},
      {"99999999999999999999", SceneNames::Level1},           // beyond any integer
      {"9223372036854775807", SceneNames::Level1},            // the last integer; no overflow on + 1
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(StageView::SceneOf(r.id), r.scene);
  }
}

}  // namespace
