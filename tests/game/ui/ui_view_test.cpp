// The view registry on its own: which children it registers, what ShowView and HideView do to
// the current view and the listeners, and the once-per-device "<Type>_opened" events.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/prefs/preferences.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/services/f_analytics.h"
#include "game/services/kestrane_provider.h"
#include "game/ui/ui_view.h"
#include "tests/support/sound_trace.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

/// A view that counts what the registry asks of it.
struct RecordingView : Behaviour, iSimpleView {
  EquipViewTypes type = EquipViewTypes::None;
  int inits = 0, shows = 0, hides = 0;
  UIView* initWith = nullptr;
  void Init(UIView* v) override {
    ++inits;
    initWith = v;
  }
  void Show() override { ++shows; }
  void Hide() override { ++hides; }
  EquipViewTypes GetType() override { return type; }
  GameObject* GetGameObject() override { return gameObject(); }
};

/// A registry object and the sound service, over a preference store in a temporary folder.
struct Registry : ::testing::Test {
  test::TempDir dir;
  std::optional<World> world;
  UIView* views = nullptr;
  SoundTrace sounds;
  std::vector<bool> notices;

  void SetUp() override {
    game::ResetGameState();
    game::RegisterGameTypes();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    StartRun();
  }
  void TearDown() override { game::ResetGameState(); }

  /// A fresh world (a new run of the game) over the same preference file.
  void StartRun() {
    world.reset();
    game::ResetGameState();
    world.emplace();
    auto store = PreferenceStore::Open(dir.File("prefs.sqlite"));
    ASSERT_TRUE(store);
    Preferences::UseStore(std::move(store));
    // Analytics ready at once: these runs play no frames.
    GameObject* analytics = GameObject::Create("FAnalytics");
    analytics->AddComponent<KestraneProvider>();
    analytics->AddComponent<FAnalytics>()->Init();
    IAnalytics::OnInitialized.Invoke();
    GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    sounds.Listen();
    GameObject* go = GameObject::Create("Views");
    views = go->AddComponent<UIView>();
    UIView::onSimpleViewOpened.AddListener([this](bool open) { notices.push_back(open); });
  }

  RecordingView* AddView(const char* name, EquipViewTypes type, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : views->transform());
    auto* v = go->AddComponent<RecordingView>();
    v->type = type;
    return v;
  }

  int Clicks() const { return sounds.Count(UIView::kClickClip); }
};

TEST_F(Registry, RegistersDirectChildrenActiveOrNotAndSkipsASecondViewOfAType) {
  struct Row {
    const char* name;
    EquipViewTypes type;  // None: the child has no view
    bool active;
    const char* parent;   // null: a direct child of the registry
    bool registered;
  };
  const Row rows[] = {
      {"Shop", EquipViewTypes::Shop, true, nullptr, true},
      {"Victory", EquipViewTypes::Victory, false, nullptr, true},
      {"Plain", EquipViewTypes::None, true, nullptr, false},
      {"Stages", EquipViewTypes::Stages, true, "Plain", false},
      {"ShopAgain", EquipViewTypes::Shop, true, nullptr, false},
      {"Spin", EquipViewTypes::LuckySpin, true, nullptr, true},
  };
  std::vector<RecordingView*> made;
  for (const Row& r : rows) {
    Transform* parent = r.parent ? GameObject::Find(r.parent)->transform() : nullptr;
    GameObject* go = nullptr;
    if (r.type == EquipViewTypes::None) {
      go = GameObject::Create(r.name, views->transform());
      made.push_back(nullptr);
    } else {
      made.push_back(AddView(r.name, r.type, parent));
      go = made.back()->gameObject();
    }
    go->SetActive(r.active);
  }

  LogCapture log;
  views->onStart();
  EXPECT_EQ(views->views.size(), 3u);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    if (!made[i]) continue;
    EXPECT_EQ(made[i]->inits, rows[i].registered ? 1 : 0);
    if (rows[i].registered) {
      EXPECT_EQ(views->Find(rows[i].type), made[i]);
      EXPECT_EQ(made[i]->initWith, views);
    }
  }
  EXPECT_EQ(views->Find(EquipViewTypes::Stages), nullptr) << "grandchildren are never looked at";
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "ShopAgain"), 1);

  // Every build starts from an empty map: a view gone since the last one is gone from it too.
  Object::DestroyImmediate(made[5]->gameObject());
  views->onStart();
  EXPECT_EQ(views->Find(EquipViewTypes::LuckySpin), nullptr);
  EXPECT_EQ(made[0]->inits, 2);
  EXPECT_EQ(views->views.size(), 2u);
}

TEST_F(Registry, ShowAndHideTrackTheCurrentViewAndTellListeners) {
  RecordingView* shop = AddView("Shop", EquipViewTypes::Shop);
  RecordingView* inventory = AddView("Inventory", EquipViewTypes::Inventory);
  views->onStart();

  enum Op { Show, Hide };
  struct Step {
    Op op;
    EquipViewTypes type;
    EquipViewTypes current;      // currentView after the step
    std::optional<bool> notice;  // what listeners hear, if anything
    bool error;
  };
  using T = EquipViewTypes;
  const Step steps[] = {
      {Show, T::Shop, T::Shop, true, false},
      {Show, T::Inventory, T::Inventory, true, false},
      // Any hide resets the current view, even of a view that is not the current one.
      {Hide, T::Shop, T::None, false, false},
      {Show, T::Shop, T::Shop, true, false},
      // An unregistered type changes nothing and tells no one.
      {Show, T::Defeat, T::Shop, std::nullopt, true},
      {Hide, T::Defeat, T::Shop, std::nullopt, true},
      {Hide, T::Inventory, T::None, false, false},
  };
  int shows[2] = {}, hides[2] = {};
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i);
    LogCapture log;
    notices.clear();
    const int clicks = Clicks();
    if (s.op == Show)
      views->ShowView(s.type);
    else
      views->HideView(s.type);
    const int slot = s.type == T::Shop ? 0 : 1;
    if (!s.error && s.op == Show) ++shows[slot];
    if (!s.error && s.op == Hide) ++hides[slot];
    EXPECT_EQ(views->currentView, s.current);
    EXPECT_EQ(notices, s.notice ? std::vector<bool>{*s.notice} : std::vector<bool>{});
    EXPECT_EQ(log.Count(LogLevel::Error), s.error ? 1 : 0);
    EXPECT_EQ(Clicks(), clicks + 1) << "the click plays before the lookup";
    EXPECT_EQ(shop->shows, shows[0]);
    EXPECT_EQ(shop->hides, hides[0]);
    EXPECT_EQ(inventory->shows, shows[1]);
    EXPECT_EQ(inventory->hides, hides[1]);
    EXPECT_FALSE(log.Contains("Defeat_opened"));
  }
}

TEST_F(Registry, SendsTheOpenedEventOncePerTypePerDevice) {
  // Two runs of the game on one device: the markers outlive the first run.
  struct Run {
    std::vector<EquipViewTypes> shown;
    int inventoryEvents, shopEvents, stagesEvents;
  };
  using T = EquipViewTypes;
  const Run runs[] = {
      {{T::Inventory, T::Shop, T::Inventory, T::Inventory}, 1, 1, 0},
      {{T::Inventory, T::Stages, T::Shop, T::Stages}, 0, 0, 1},
  };
  for (size_t r = 0; r < std::size(runs); ++r) {
    SCOPED_TRACE(testing::Message() << "run " << r);
    if (r > 0) StartRun();
    for (T type : {T::Inventory, T::Shop, T::Stages}) AddView(std::string(ToString(type)).c_str(), type);
    views->onStart();
    LogCapture log;
    for (T type : runs[r].shown) {
      views->ShowView(type);
      views->HideView(type);
    }
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Inventory_opened"), runs[r].inventoryEvents);
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Shop_opened"), runs[r].shopEvents);
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: Stages_opened"), runs[r].stagesEvents);
    EXPECT_EQ(log.Count(LogLevel::Info, "_opened"), runs[r].inventoryEvents + runs[r].shopEvents + runs[r].stagesEvents)
        << "hiding sends nothing";
  }
  EXPECT_TRUE(Preferences::HasKey("Inventory_opened__0"));
}

}  // namespace
