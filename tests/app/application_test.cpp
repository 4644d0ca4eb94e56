/*
 * Checks the process-wide application state: system language, quit flag, focus and pause
 * listeners, frame rate and data path. The language comes from locale environment variables unless
 * an override is set. Tests in one process share both the environment and this state, so the
 * fixture clears them before its tests, then restores the variables and resets the state
 * afterwards. The tests make static calls and watch return values, logged errors and callbacks.
 */
#include "engine/app/application.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/process/process_state.h"

namespace engine {
namespace {

// Listed from highest priority to lowest; saved_ holds its entries in this same order, so TearDown
// can pair them by index.
constexpr const char* kLocaleVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

/// Saves and restores the locale variables and the application state around each test.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* var : kLocaleVars) {
      const char* value = std::getenv(var);
      // Copied into a string because the pointer from getenv may not survive the unsetenv below.
      // An unset variable becomes nullopt, which keeps it apart from one set to an empty value.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(var);
    }
    ResetProcessState();
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kLocaleVars[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kLocaleVars[i]);
      }
    }
    ResetProcessState();
  }
  static void Set(const char* var, const char* value) {
    if (value) {
      setenv(var, value, 1);
    } else {
      unsetenv(var);
    }
  }

  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ApplicationTest, LanguageComesFromTheFirstNonEmptyLocaleVariable) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  // The first non-empty variable decides even when it names no language: LC_ALL=C gives Unknown
  // though LANG is pl_PL, while two empty strings are passed over to reach ko_KR. Letter case
  // doesn't matter, so EN_us is English.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::Unknown},
      {nullptr, nullptr, "ru_RU.UTF-8", Language::Russian},
      {nullptr, nullptr, "pt_BR", Language::Portuguese},
      {nullptr, nullptr, "de", Language::German},
      {nullptr, nullptr, "uk_UA.UTF-8@euro", Language::Ukrainian},
      {nullptr, nullptr, "be_BY", Language::Belarusian},
      {nullptr, nullptr, "zh-CN", Language::Chinese},
      {nullptr, nullptr, "EN_us", Language::English},
      {nullptr, nullptr, "C", Language::Unknown},
      {nullptr, nullptr, "C.UTF-8", Language::Unknown},
      {nullptr, nullptr, "POSIX", Language::Unknown},
      {nullptr, nullptr, "", Language::Unknown},
      {nullptr, nullptr, "xx_XX", Language::Unknown},
      {nullptr, "ja_JP", "en_US", Language::Japanese},
      {"tr_TR", "ja_JP", "en_US", Language::Turkish},
      {"", "", "ko_KR", Language::Korean},
      {"C", nullptr, "pl_PL", Language::Unknown},
  };
  for (const auto& c : cases) {
    Set("LC_ALL", c.lcAll);
    Set("LC_MESSAGES", c.lcMessages);
    Set("LANG", c.lang);
    EXPECT_EQ(Application::systemLanguage(), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "-") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-")
        << " LANG=" << (c.lang ? c.lang : "-");
  }
}

TEST_F(ApplicationTest, OverrideWinsUntilCleared) {
  Set("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(Application::systemLanguage(), Language::French);

  Application::SetLanguageOverride(Language::Italian);
  EXPECT_EQ(Application::systemLanguage(), Language::Italian);

  EXPECT_TRUE(Application::SetLanguageOverride("spanish"));
  EXPECT_EQ(Application::systemLanguage(), Language::Spanish);
  EXPECT_TRUE(Application::SetLanguageOverride("ru_RU"));
  EXPECT_EQ(Application::systemLanguage(), Language::Russian);

  LogCapture cap;
  // A rejected name logs one error and leaves the last valid override in force, so the language
  // stays Russian and doesn't fall back to French.
  EXPECT_FALSE(Application::SetLanguageOverride("Klingon"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "Klingon"), 1);
  EXPECT_EQ(Application::systemLanguage(), Language::Russian);

  Application::ClearLanguageOverride();
  EXPECT_EQ(Application::systemLanguage(), Language::French);
}

TEST(LanguageNames, EveryLanguageRoundTripsByName) {
  // Walks the enum by number, so it counts on Unknown coming first, Polish last and no gaps
  // between; a language added after Polish would go untested.
  for (int i = static_cast<int>(Language::Unknown); i <= static_cast<int>(Language::Polish); ++i) {
    const auto language = static_cast<Language>(i);
    const auto name = LanguageName(language);
    if (language == Language::Unknown) continue;
    EXPECT_NE(name, "Unknown") << i;
    EXPECT_EQ(LanguageFromName(name), language) << name;
  }
  EXPECT_EQ(LanguageFromName("GERMAN"), Language::German);
  EXPECT_EQ(LanguageFromName("Deutsch"), std::nullopt);
}

TEST_F(ApplicationTest, QuitIsAFlagTheLoopReads) {
  EXPECT_FALSE(Application::isQuitRequested());
  Application::Quit();
  Application::Quit();
  EXPECT_TRUE(Application::isQuitRequested());
  Application::ClearQuit();
  EXPECT_FALSE(Application::isQuitRequested());
}

TEST_F(ApplicationTest, ListenersHearEachChangeOnceUntilRemoved) {
  std::vector<std::string> heard;
  const int focusA = Application::AddFocusListener([&](bool f) { heard.push_back(f ? "A:focus" : "A:blur"); });
  const int focusB = Application::AddFocusListener([&](bool f) { heard.push_back(f ? "B:focus" : "B:blur"); });
  const int pause = Application::AddPauseListener([&](bool p) { heard.push_back(p ? "pause" : "resume"); });
  EXPECT_NE(focusA, focusB);
  // RemoveListener takes just an id, so focus and pause listeners must not be given the same one.
  EXPECT_NE(focusB, pause);

  Application::SetFocus(true);  // already focused: no change
  Application::SetFocus(false);
  Application::SetFocus(false);
  Application::SetPause(true);
  Application::SetPause(true);
  EXPECT_FALSE(Application::isFocused());
  EXPECT_TRUE(Application::isPaused());
  // Five calls make two real changes: one blur, heard by both focus listeners in the order they
  // were added, and one pause.
  EXPECT_EQ(heard, (std::vector<std::string>{"A:blur", "B:blur", "pause"}));

  heard.clear();
  EXPECT_TRUE(Application::RemoveListener(focusA));
  EXPECT_FALSE(Application::RemoveListener(focusA));
  Application::SetFocus(true);
  Application::SetPause(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"B:focus", "resume"}));
}

TEST_F(ApplicationTest, ListenerMayRemoveAnotherWhileBeingCalled) {
  int secondCalls = 0;
  int second = 0;
  // The id is captured by reference because it exists only after the next line has run. This
  // listener is called first and removes the other in the middle of the same notification, so the
  // count stays 0 only if removal takes effect at once.
  Application::AddPauseListener([&](bool) { Application::RemoveListener(second); });
  second = Application::AddPauseListener([&](bool) { ++secondCalls; });
  Application::SetPause(true);
  Application::SetPause(false);
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(ApplicationTest, SettingsStartAtDefaults) {
  EXPECT_EQ(Application::targetFrameRate(), -1);
  Application::SetTargetFrameRate(30);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_EQ(Application::platform(), "Headless");
  Application::SetDataPath("/tmp/save");
  EXPECT_EQ(Application::dataPath(), "/tmp/save");
  Application::Reset();
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_EQ(Application::dataPath(), ".");
}

}  // namespace
}  // namespace engine
