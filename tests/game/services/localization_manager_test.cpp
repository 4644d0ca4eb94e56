// The interface language: system language to locale, loading the table, lookups and failures.
#include <gtest/gtest.h>


#include "engine/app/application.h"
#include "engine/core/core.h"
#include "engine/l10n/l10n.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_state.h"
#include "game/equipment/android_sdk.h"
#include "game/services/localization_manager.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

// Every test starts from a reset state and a new manager on the shared test tables. The manager
// belongs to a scene object, so the raw pointer holds no ownership.
struct Localization : ::testing::Test {
  test::TempDir dir;
  World world;
  LocalizationManager* manager = nullptr;

  void SetUp() override {
    ResetGameState();
    UseContent(std::string(SANDBOX_CONTENT_DIR) + "/Tests/L10n");
    manager = GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  }
  // Tests with tables of their own write them into dir first and call this again before setting a
  // locale.
  void UseContent(const std::string& root) {
    LocalizationSettings::Reset();
    LocalizationSettings::SetContentRoot(root);
  }
  void Write(const std::string& relative, const std::string& text) { dir.Write(relative, text); }
  // The condition is tested before each frame, so one that already holds runs no frame. Reaching
  // the limit is silent, 400 frames being about 6.7 s of game time, so callers must check the
  // outcome. Waiting for the workers after each frame keeps the number of frames independent of
  // the machine's speed.
  void RunUntil(const std::function<bool()>& done, int limit = 400) {
    for (int i = 0; i < limit && !done(); ++i) {
      world.RunFrame(1.0f / 60.0f);
      WorkerPool::Shared().WaitIdle();
    }
  }
  // The flag is not cleared here. A test that sets a second locale has to clear it first, or the
  // wait may end on the earlier load.
  void SetLocaleAndWait(Languages language) {
    manager->StartCoroutine(LocalizationManager::SetLocale(language));
    RunUntil([&] { return manager->isLocalizerLoaded; });
  }
};

}  // namespace

TEST_F(Localization, LanguageChoosesTheLocale) {
  struct Case {
    Language system;
    const char* locale;
  };
  const Case cases[] = {{Language::Ukrainian, "Russian (ru)"},  {Language::Belarusian, "Russian (ru)"},
                        {Language::Russian, "Russian (ru)"},    {Language::Turkish, "Turkish (tr)"},
                        {Language::Spanish, "English (en)"},    {Language::Portuguese, "English (en)"},
                        {Language::Unknown, "English (en)"}};
  auto* android = GameObject::Create("PlatformSDK")->AddComponent<AndroidSDK>();
  for (const Case& c : cases) {
    // The previous case left the flag true, and RunUntil would then return before this case's
    // locale is in place.
    manager->isLocalizerLoaded = false;
    android->GetLanguage(c.system);
    RunUntil([&] { return manager->isLocalizerLoaded; });
    EXPECT_EQ(LocalizationSettings::SelectedLocale().name, c.locale) << LanguageName(c.system);
  }
}

TEST_F(Localization, LookupsBeforeAndAfterTheTableLoads) {
  int loaded = 0;
  LocalizationManager::onLoadedLocalizator.AddListener([&] { ++loaded; }, manager);
  // The first letter of this key is a Cyrillic С, as in the table. The Latin look-alike further
  // down has to miss.
  EXPECT_EQ(manager->GetLocalizedValue("Сrystal_died"), "") << "nothing before the load";
  SetLocaleAndWait(Languages::Russian);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(manager->GetLocalizedValue("Сrystal_died"), "Кристалл разрушен");
  EXPECT_EQ(manager->GetLocalizedValue("Crystal_died"), "") << "a Latin C is another key";
  EXPECT_EQ(manager->GetLocalizedValue("no such key"), "");
  EXPECT_EQ(LocalizationManager::Localize("Сrystal_died"), "Кристалл разрушен");
}

TEST_F(Localization, SpanishIsSelectableAlthoughThePlatformNeverAsksForIt) {
  SetLocaleAndWait(Languages::Spanish);
  EXPECT_EQ(LocalizationSettings::SelectedLocale().name, "Spanish (es)");
  EXPECT_EQ(manager->GetLocalizedValue("Сrystal_died"), "El cristal ha sido destruido");
}

TEST_F(Localization, MissingLocaleFallsBackToEnglish) {
  // English is the one locale listed, so the Turkish request below finds no match.
  Write("Localization/Locales.json", R"j([{ "name": "English (en)", "code": "en" }])j");
  Write("Localization/Localization Table.json",
        R"({ "table": "Localization Table", "entries": [ { "key": "Close", "values": { "en": "Close" } } ] })");
  UseContent(dir.Path().string());
  SetLocaleAndWait(Languages::Turkish);
  EXPECT_EQ(LocalizationSettings::SelectedLocale().name, "English (en)");
  EXPECT_EQ(manager->GetLocalizedValue("Close"), "Close");
}

TEST_F(Localization, ABrokenTableIsRetriedThenAnEmptyTableLetsTheGameGoOn) {
  Write("Localization/Locales.json", R"j([{ "name": "English (en)", "code": "en" }])j");
  // The JSON breaks off inside the entries array while the locale list stays valid, so the failure
  // comes from the table alone.
  Write("Localization/Localization Table.json", R"({ "table": "Localization Table", "entries": [ )");
  UseContent(dir.Path().string());
  LogCapture log;
  int loaded = 0;
  LocalizationManager::onLoadedLocalizator.AddListener([&] { ++loaded; }, manager);
  SetLocaleAndWait(Languages::English);
  EXPECT_TRUE(manager->isLocalizerLoaded);
  EXPECT_EQ(loaded, 1);
  // Each failed attempt logs one warning, and giving up logs a single error. The load still counts
  // as finished, so code waiting for the flag or the event is not held up.
  EXPECT_EQ(log.Count(LogLevel::Warning, "attempt"), LocalizationManager::kLoadAttempts);
  EXPECT_EQ(log.Count(LogLevel::Error, "Could not load String Table\n"), 1);
  EXPECT_EQ(manager->GetLocalizedValue("Close"), "");
}
