// Level changes through the scene loader: the loading screen on the game clock, the gate on the
// scene and the string table, refused requests, and the player's items carried across real changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;
using game::test::LevelScene;

namespace {

using Ptr = std::shared_ptr<EquipmentPassport>;

/// The shipped base scene with the start-up Level1 open and prepared, the way a build starts.
struct SceneChange : LevelScene {
  GameObject* screen = nullptr;
  Text* text = nullptr;
  RectTransform* bar = nullptr;

  // Runs the base fixture first, then opens Level1, because the lookups need the loading screen to
  // exist. It finds the root by name and reaches the parts by path below it. A fatal failure here
  // makes gtest skip the test body, so the tests use the three pointers without checking them.
  void SetUp() override {
    LevelScene::SetUp();
    LoadLevel(SceneNames::Level1);
    ASSERT_TRUE(hub->levelPrepared());
    GameObject* root = GameObject::Find("LoadingScreen");
    ASSERT_NE(root, nullptr);
    Transform* c = root->transform()->Find("Content");
    Transform* t = root->transform()->Find("Content/preloader_txt");
    Transform* b = root->transform()->Find("Content/ProgressBar/progressFill");
    ASSERT_TRUE(c && t && b);
    screen = c->gameObject();
    text = t->gameObject()->GetComponent<Text>();
    bar = b->gameObject()->GetComponent<RectTransform>();
    ASSERT_TRUE(text && bar);
    ASSERT_FALSE(screen->activeSelf()) << "the loading screen is hidden until a load";
  }

  /// Plays frames until the change has finished and its level is prepared.
  bool RunUntilChanged(int limit = 300) {
    // The frame limit turns a change that hangs into a failed check instead of an endless loop.
    // Both conditions are tested again afterwards because the loop can also end by running out of
    // frames.
    for (int i = 0; i < limit && loader->LoadRunning(); ++i) PlayFrames(1);
    return !loader->LoadRunning() && hub->levelPrepared();
  }

  /// Requests a change and plays it to the end.
  void Change(SceneNames to) {
    // Passing true means that a request for the level already open is carried out too. The ASSERT
    // below leaves only this helper, so the calling test goes on after a failed change.
    loader->LoadLevel(to, true);
    ASSERT_TRUE(RunUntilChanged()) << "change to " << ToString(to);
  }

  /// Root objects of that name in every open scene, the kept one included.
  static int RootsNamed(std::string_view name) {
    // The kept scene is added by hand to the list of loaded scenes. Each root whose name matches
    // adds 1, so a level prepared twice or not torn down shows up as a count above 1.
    std::vector<Scene> scenes = World::Current().loadedScenes();
    scenes.push_back(World::Current().keptScene());
    int n = 0;
    for (Scene s : scenes)
      for (GameObject* go : s.GetRootGameObjects()) n += go->name() == name;
    return n;
  }

  // Keeps the order in which the world lists its scenes. The tests compare whole vectors, so Base
  // must come before the level.
  static std::vector<std::string> OpenScenes() {
    std::vector<std::string> names;
    for (Scene s : World::Current().loadedScenes()) names.push_back(s.name());
    return names;
  }

  // Creates the item under the scene container, so it counts as placed in the level until a test
  // moves it. It returns null if the record, the object or its Equipment component is missing.
  // ASSERT macros can't be used in a function that returns a value, so callers assert on the
  // result.
  Ptr Spawn(EquipmentType type) {
    auto record = ext->GetEquipmentByType(type);
    EXPECT_TRUE(record);
    if (!record) return nullptr;
    GameObject* vo = loaderEq->CreateEquipment(record, true, loaderEq->sceneContainer->transform(), true);
    auto* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
    return eq ? eq->equipment : nullptr;
  }

  // The ids come in container order, so comparing them also checks that a change keeps the order
  // of the pocket.
  std::vector<std::string> PocketIds() {
    std::vector<std::string> ids;
    for (const Ptr& p : ext->GetEquipmentsFromContainer(equipment->pocket)) ids.push_back(p->eqSer.id);
    return ids;
  }

  bool LiveItemWithId(const std::string& id) {
    for (const Ptr& p : loaderEq->eqScene)
      if (p && p->eqSer.id == id) return true;
    return false;
  }
};

}  // namespace

TEST_F(SceneChange, ANineSecondLoadStepsThroughTheTextsAndGrowsTheBarOnTheGameClock) {
  auto op = std::make_shared<AsyncOperation>();
  // Every load now returns this one operation, whatever scene is asked for. The test alone decides
  // its progress and when it completes, so the screen can be checked at chosen moments.
  loader->loadScene = [op](const std::string&) { return op; };
  loader->LoadLevel(SceneNames::Level3, true);
  EXPECT_TRUE(screen->activeSelf());
  // Read straight after the request with no frame between, so the times in the table count from
  // the request itself.
  const float start = Time::time();
  struct Check {
    float at;  // seconds after the request
    float progress;
    const char* text;
  };
  // The texts change at 2, 4 and 6 s; from 8 s the last one stays.
  const Check checks[] = {
      {0.5f, 0.0f, "Preparing the arena..."},   {1.9f, 0.2f, "Preparing the arena..."},
      {2.1f, 0.25f, "Looking for fighters..."}, {3.9f, 0.4f, "Looking for fighters..."},
      {4.1f, 0.5f, "Sharpening blades..."},     {6.1f, 0.7f, "Putting things in place..."},
      {8.5f, 0.9f, "Putting things in place..."}, {11.0f, 1.0f, "Putting things in place..."},
  };
  // The loop below stops half a step early so that float rounding can't add or drop a frame. For
  // 0.5 s it runs until 0.45 s have passed, which takes five frames of 0.1 s.
  const float dt = 0.1f;
  for (const Check& c : checks) {
    SCOPED_TRACE(c.at);
    // Set before the frames are played, so the screen has had time to draw this value when it is
    // checked.
    op->SetProgress(c.progress);
    while (Time::time() - start < c.at - dt / 2) Frames(1, dt);
    EXPECT_EQ(text->text(), c.text);
    // Position and width both follow progress in a straight line. At 0.5 the x is -492 + 253.2 =
    // -238.8 and the width is 59 + 506.7 = 565.7. The shift is about half the growth, which for a
    // centred pivot keeps the left end almost still.
    EXPECT_NEAR(bar->transform()->localPosition().x, -492.0f + 506.4f * c.progress, 1e-3f);
    EXPECT_NEAR(bar->sizeDelta().x, 59.0f + 1013.4f * c.progress, 1e-3f);
    EXPECT_NEAR(loader->progress(), c.progress, 1e-6f);
    // This holds for the last row too: progress 1.0 alone does not end the load, only the
    // completed operation does.
    EXPECT_TRUE(screen->activeSelf()) << "shown while the scene loads";
    EXPECT_TRUE(loader->isLoading);
    EXPECT_FALSE(hub->levelPrepared()) << "nothing is prepared before the scene is there";
  }
  op->Complete(true);
  EXPECT_TRUE(RunUntilChanged());
  EXPECT_FALSE(screen->activeSelf());
  // The bar keeps its full size after the screen is hidden: -492 + 506.4 = 14.4, and 59 + 1013.4 =
  // 1072.4.
  EXPECT_NEAR(bar->transform()->localPosition().x, 14.4f, 1e-3f);
  EXPECT_NEAR(bar->sizeDelta().x, 1072.4f, 1e-3f);
}

TEST_F(SceneChange, WithoutTheStringTableTheLevelIsNeverPreparedAndTheWaitIsReported) {
  loader->localizerLoaded = false;  // as if the table had never loaded
  LogCapture log;
  loader->LoadLevel(SceneNames::Level3, true);
  PlayFrames(10);
  ASSERT_TRUE(SceneManager::GetSceneByName("Level3").isLoaded());
  EXPECT_FALSE(screen->activeSelf()) << "the screen goes once the scene has loaded";
  // The loaded scene is only half of the gate. The change stays open until the string table is
  // there as well.
  EXPECT_TRUE(loader->isLoading);
  EXPECT_FALSE(hub->levelPrepared());
  EXPECT_EQ(log.Count(LogLevel::Error, "string table"), 0) << "not before the grace time";

  // Turns the grace time into frames at 60 a second. The two extra frames cover the fraction lost
  // in the cast and the frame on which the limit is crossed.
  PlayFrames(static_cast<int>(SceneLoader::kPrepareWarnSeconds * 60) + 2);
  EXPECT_FALSE(hub->levelPrepared());
  EXPECT_EQ(log.Count(LogLevel::Error, "Level3 is not prepared"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "the string table has not loaded"), 1);
  // A change that waits for the table still counts as running, so a new request is turned away
  // even though Level3 is open and the screen is gone.
  loader->LoadLevel(SceneNames::Level1, true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "the request for Level1 is refused"), 1);
  PlayFrames(60);
  EXPECT_EQ(log.Count(LogLevel::Error, "is not prepared"), 1) << "reported once";

  // Raising the event by hand opens the gate. The waiting change then finishes with Level3, so the
  // refused request for Level1 was dropped and not queued.
  LocalizationManager::onLoadedLocalizator.Invoke();
  EXPECT_TRUE(RunUntilChanged());
  EXPECT_EQ(loader->currScene, SceneNames::Level3);
  EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", "Level3"}));
}

TEST_F(SceneChange, EveryLevelButTheMapBecomesTheSourceLocation) {
  struct Case {
    SceneNames to;
    int source;  // stored after the change, starting from 7
  };
  // The stored number is the level's number minus one, as Level3 gives 2. The start is Level1 and
  // no case repeats the scene before it, which matters because the requests below pass false and
  // would otherwise do nothing.
  const Case cases[] = {{SceneNames::Level3, 2}, {SceneNames::Map, 7}, {SceneNames::Level5, 4}, {SceneNames::Level1, 0}};
  ASSERT_TRUE(PlatformSDK::Instance && PlatformSDK::Instance->PlayerInfo);
  PlayerInfo& info = *PlatformSDK::Instance->PlayerInfo;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.to));
    // Set again for each case. Without it the Map case would find the 2 left by Level3 and could
    // not show that the value was untouched.
    info.SetSourceLocation(7);
    loader->LoadLevel(c.to, false);
    // No frame has run since the request, so the current scene, the source location and the stored
    // text are all updated inside LoadLevel.
    EXPECT_EQ(loader->currScene, c.to) << "the new scene is current as soon as its load starts";
    EXPECT_EQ(info.SourceLocation(), c.source);
    EXPECT_NE(Stored().find(fmt::format("\"SourceLocation\":{}", c.source)), std::string::npos) << "and saved";
    // The change has to finish before the next case, or its request would be refused.
    ASSERT_TRUE(RunUntilChanged());
    EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", std::string(ToString(c.to))}));
  }
}

TEST_F(SceneChange, ARequestDuringALoadIsRefusedAndTheRunningOneCompletes) {
  LogCapture log;
  loader->LoadLevel(SceneNames::Level3, true);
  // One frame leaves the load under way. The next two requests show that another level and the
  // level being loaded are both refused, even with true.
  PlayFrames(1);
  ASSERT_TRUE(loader->LoadRunning());
  loader->LoadLevel(SceneNames::Level5, true);
  loader->LoadLevel(SceneNames::Level3, true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "is refused"), 2);
  ASSERT_TRUE(RunUntilChanged());
  EXPECT_EQ(loader->currScene, SceneNames::Level3);
  EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", "Level3"}));
  EXPECT_EQ(RootsNamed("VirtualContainers"), 1) << "one level's items, prepared once";
  Change(SceneNames::Level5);
  EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", "Level5"})) << "accepted once prepared";
}

TEST_F(SceneChange, ARequestForTheCurrentSceneReloadsItOnlyWhenTold) {
  Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  ASSERT_TRUE(sword && ext->ChangeParent(sword, equipment->pocket, false));
  // This reference turns empty when the object is destroyed, so it tells whether the level was
  // torn down.
  Ref<GameObject> body(sword->gO.Get());
  // Scene handles tell apart two loads of one level, which the name can't do.
  const Scene before = SceneManager::GetSceneByName("Level1");
  // These frames must come before the log capture starts, since the check further down wants no
  // entries at all.
  PlayFrames(60);  // the advert service starts and loads its first adverts
  LogCapture log;

  loader->LoadLevel(SceneNames::Level1, false);
  PlayFrames(5);
  EXPECT_FALSE(screen->activeSelf()) << "not even the loading screen";
  EXPECT_FALSE(loader->LoadRunning());
  EXPECT_EQ(SceneManager::GetSceneByName("Level1"), before);
  EXPECT_TRUE(body) << "the level was not torn down";
  // Asking for the open level with false is silent, unlike a request during a load, which logs a
  // warning.
  EXPECT_TRUE(log.Entries().empty());

  loader->LoadLevel(SceneNames::Level1, true);
  EXPECT_TRUE(screen->activeSelf());
  ASSERT_TRUE(RunUntilChanged());
  const Scene after = SceneManager::GetSceneByName("Level1");
  EXPECT_TRUE(after.isLoaded());
  EXPECT_NE(after, before) << "a new copy of the scene";
  EXPECT_FALSE(before.isLoaded());
  EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", "Level1"}));
  EXPECT_FALSE(body) << "the old body went with the tear-down";
  // The pocket holds the same id although the old body is gone: the item's data crossed the
  // reload, not its object.
  EXPECT_EQ(PocketIds(), std::vector<std::string>{sword->eqSer.id});
}

TEST_F(SceneChange, ThePlayersItemsTravelAcrossLevelsAndPlacedItemsStayBehind) {
  Ptr sword = Spawn(EquipmentType::Sword_Small_03);
  Ptr gun = Spawn(EquipmentType::SM_Wep_Revolver_01);
  Ptr axe = Spawn(EquipmentType::Axe_Large_01);  // left in the level
  ASSERT_TRUE(sword && gun && axe);
  ASSERT_TRUE(ext->ChangeParent(sword, equipment->pocket, false));
  ASSERT_TRUE(ext->ChangeParent(gun, equipment->pocket, false));
  // Changed after the move into the pocket, so the amount seen later must have been taken at the
  // time of the change.
  sword->eqSer.amount = 4;
  // Ids are copied as text because the person and pocket are read afresh through the equipment
  // service after each change.
  const std::string personId = equipment->person->eqSer.id;
  const std::string pocketId = equipment->pocket->eqSer.id;
  const std::vector<std::string> pocket = {sword->eqSer.id, gun->eqSer.id};
  Ref<GameObject> axeBody(axe->gO.Get());

  // The second trip saves items that were themselves restored once. It also returns to Level1,
  // where the axe was left, and shows that it does not come back.
  for (SceneNames to : {SceneNames::Level3, SceneNames::Level1}) {
    SCOPED_TRACE(ToString(to));
    Change(to);
    EXPECT_EQ(OpenScenes(), (std::vector<std::string>{"Base", std::string(ToString(to))}));
    EXPECT_EQ(RootsNamed("VirtualContainers"), 1) << "the old level's items were torn down";
    EXPECT_EQ(equipment->person->eqSer.id, personId);
    EXPECT_EQ(equipment->pocket->eqSer.id, pocketId);
    EXPECT_EQ(PocketIds(), pocket);
    auto items = ext->GetEquipmentsFromContainer(equipment->pocket);
    // Stops the test before the indexing below if an item was lost. Index 0 is the sword, the
    // first one put into the pocket.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->eqSer.amount, 4);
    EXPECT_TRUE(items[0]->gO && items[1]->gO) << "the pocket's items get their bodies back";
    EXPECT_FALSE(LiveItemWithId(axe->eqSer.id)) << "a placed item goes with its level";
    EXPECT_FALSE(axeBody);
  }
}

TEST_F(SceneChange, BadRequestsLeaveTheLevelPlayable) {
  LogCapture log;
  loader->LoadLevel(SceneNames::None, true);
  // A number outside the named scenes gets the same error as None, hence the count of two.
  loader->LoadLevel(static_cast<SceneNames>(42), true);
  PlayFrames(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "has no scene"), 2);
  // A content folder without the level's file: refused before anything is torn down.
  Content::SetRoot(dir.Path().string());
  // The content root is wrong only during this call and is put back before any frame runs, so the
  // file check must happen inside LoadLevel.
  loader->LoadLevel(SceneNames::Level3, true);
  Content::SetRoot(SANDBOX_CONTENT_DIR);
  PlayFrames(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "no scene file for Level3"), 1);
  // A request refused for a missing file must not touch the current scene, which an accepted one
  // sets at once.
  EXPECT_EQ(loader->currScene, SceneNames::Level1);
  EXPECT_TRUE(hub->levelPrepared()) << "nothing was torn down";
  EXPECT_FALSE(screen->activeSelf());
}
