// The one reset of process-wide engine state: every service back to start-up, captures kept, workers drained.
#include "engine/process/process_state.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/app/cursor.h"
#include "engine/app/screen.h"
#include "engine/content/content.h"
#include "engine/core/core.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/vibration/vibration.h"
#include "engine/l10n/localization_settings.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preferences.h"
#include "engine/routine/worker_pool.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

/// One process-wide service: how to move it off its defaults, and a reading of what it holds.
struct Service {
  const char* name;
  // Must move the reading away from its start-up value. EveryServiceReturnsToItsStartUpState
  // compares the two and fails for a service whose change has no effect on read.
  std::function<void()> dirty;
  // Called three times per service: at start-up, after dirty and after the reset. A reading may
  // use up state itself: the random one draws two numbers and a GUID, so its last comparison holds
  // only if the reset puts the sequence back at its beginning.
  std::function<std::string()> read;
};

class ProcessStateTest : public ::testing::Test {
 protected:
  // The members already exist when this runs, so the reset happens with a World in place. It also
  // clears whatever an earlier test in the same process left behind.
  void SetUp() override { ResetProcessState(); }
  // Runs before the members are destroyed, so listeners that capture this and the store opened
  // inside dir are let go while both still exist.
  void TearDown() override { ResetProcessState(); }

  // Several of the lambdas capture this, so the table must not outlive the fixture.
  std::vector<Service> Services() {
    return {
        {"screen", [] { Screen::SetResolution(800, 600, 160.0f); Screen::SetOrientation(ScreenOrientation::LandscapeLeft); },
         [] {
           return fmt::format("{}x{} {} {}", Screen::width(), Screen::height(), Screen::dpi(),
                              static_cast<int>(Screen::orientation()));
         }},
        {"application",
         [] {
           // The reading joins six values into one string, and one differing value is enough to
           // pass the set-up check. A value added to the reading therefore needs its own change
           // here, or its reset goes untested.
           Application::SetLanguageOverride(Language::Russian);
           Application::SetTargetFrameRate(30);
           Application::Quit();
           Application::SetFocus(false);
           Application::SetPause(true);
           Application::SetDataPath("/elsewhere");
         },
         [] {
           return fmt::format("{} {} {} {} {} {}", static_cast<int>(Application::systemLanguage()),
                              Application::targetFrameRate(), Application::isQuitRequested(), Application::isFocused(),
                              Application::isPaused(), Application::dataPath());
         }},
        {"application listeners", [this] { Application::AddFocusListener([this](bool) { ++focusCalls; }); },
         [this] {
           // Listeners are observed by their effect: flip the focus, put it back and count the
           // calls in between. With no listener the result is 0. Flipping from the current value
           // matters because the application entry has already set the focus to false, and
           // restoring it keeps that entry's own reading intact.
           const int before = focusCalls;
           const bool focused = Application::isFocused();
           Application::SetFocus(!focused);
           Application::SetFocus(focused);
           return std::to_string(focusCalls - before);
         }},
        {"input",
         [this] {
           // Both events are added under frame 1, so the source has to be set before BeginFrame(1)
           // for the key and the gamepad to arrive.
           auto script = std::make_shared<ScriptedInput>();
           InputEvent key;
           key.type = InputEventType::KeyDown;
           key.key = KeyCode::Space;
           script->Add(1, key);
           InputEvent pad;
           pad.type = InputEventType::GamepadConnect;
           script->Add(1, pad);
           InputSystem::SetSource(script);
           InputSystem::BeginFrame(1, 0.1f);
           OnScreenControls::Set("probe", Vector2(1.0f, 0.0f));
         },
         [] {
           // The control name must match the one written by the set-up, otherwise x would not show
           // the change.
           return fmt::format("{} {} {} {} {}", Input::GetKey(KeyCode::Space), InputSystem::source() != nullptr,
                              InputSystem::frame(), OnScreenControls::Read("probe").x, Gamepad::all().size());
         }},
        {"touch support", [] { Input::SetTouchSupported(false); },
         [] { return fmt::format("{}", Input::touchSupported()); }},
        {"cursor",
         [] {
           Cursor::SetLockState(CursorLockMode::Confined);
           Cursor::SetVisible(false);
         },
         [] { return fmt::format("{} {}", static_cast<int>(Cursor::lockState()), Cursor::visible()); }},
        {"wall clock", [] { WallClock::SetFixed({2024, 2, 29, 23, 59, 59, 0, 60}, 5.0); },
         [] { return fmt::format("{}", WallClock::isFixed()); }},
        {"localization",
         [this] {
           LocalizationSettings::SetContentRoot(dir.Path());
           // The listener does nothing because only the listener count is read.
           LocalizationSettings::selectedLocaleChanged().AddListener([](const Locale&) {});
         },
         [] {
           return fmt::format("{} {}", LocalizationSettings::contentRoot().string(),
                              LocalizationSettings::selectedLocaleChanged().Count());
         }},
        {"vibration",
         [] {
           // The request is made first, while the vibrator setting still has its start-up value.
           Vibration::Vibrate(100);
           Vibration::SetHasVibrator(false);
         },
         [] { return fmt::format("{} {}", Vibration::requests().size(), Vibration::HasVibrator()); }},
        {"preferences", [this] { Preferences::UseStore(PreferenceStore::Open(dir.File("prefs.sqlite"))); },
         [] { return std::string(Preferences::Store() ? "open" : "closed"); }},
        {"content root", [this] { Content::SetRoot(dir.Path().string()); }, [] { return Content::Root(); }},
        {"layer names", [] { LayerMask::SetLayerName(12, "ResetProbe"); },
         [] { return fmt::format("{} '{}'", LayerMask::NameToLayer("ResetProbe"), LayerMask::LayerToName(12)); }},
        {"random", [] { Random::InitState(99); },
         [] { return fmt::format("{} {} {}", Random::Range(0, 1000000), Random::Range(0, 1000000), Random::NewGuid()); }},
        {"log level", [] { Log::SetMinimumLevel(LogLevel::Error); },
         [] {
           // The capture lives for one reading, so it counts this probe alone: 1 when Info passes
           // the minimum level, 0 once the level is Error.
           LogCapture cap;
           Log::Info("probe");
           return std::to_string(cap.Count(LogLevel::Info, "probe"));
         }},
        {"log sink", [] { Log::SetSink([](LogLevel, std::string_view) {}); },
         [] {
           Log::Sink previous = Log::SetSink(nullptr);
           // SetSink hands back the sink it replaces, so reading it means swapping it out and in
           // again. The flag is taken before the move, since a moved-from function has no
           // dependable state.
           const bool set = static_cast<bool>(previous);
           Log::SetSink(std::move(previous));
           return std::string(set ? "sink" : "standard error");
         }},
    };
  }

  // Declared first and so destroyed last, after the World.
  test::TempDir dir;
  World world;
  int focusCalls = 0;
};

TEST_F(ProcessStateTest, EveryServiceReturnsToItsStartUpState) {
  std::vector<Service> services = Services();
  std::vector<std::string> startUp;
  // All start-up readings are taken before anything is changed, because services overlap: the
  // application entry, for one, changes the focus that the listener entry reads.
  for (const Service& s : services) startUp.push_back(s.read());
  for (size_t i = 0; i < services.size(); ++i) {
    services[i].dirty();
    EXPECT_NE(services[i].read(), startUp[i]) << services[i].name << ": the set-up changed nothing";
  }
  // A single reset has to undo all the changes together, including those made by later entries
  // after an earlier one was read.
  ResetProcessState();
  for (size_t i = 0; i < services.size(); ++i) EXPECT_EQ(services[i].read(), startUp[i]) << services[i].name;
}

TEST_F(ProcessStateTest, LiveLogCapturesStayAttached) {
  // Attached before the reset and counted after it. A reset that dropped captures would give 0.
  LogCapture cap;
  ResetProcessState();
  Log::Warning("after the reset");
  EXPECT_EQ(cap.Count(LogLevel::Warning, "after the reset"), 1);
}

TEST_F(ProcessStateTest, WaitsForWorkerJobsBeforeResetting) {
  std::atomic<bool> finished{false};
  WorkerPool::Shared().Submit([&finished] {
    // The delay makes it likely that the job is still running when the reset begins. A reset that
    // did not wait would then return with finished still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  // The only wait in this test. It also keeps the captured reference valid, as the job must end
  // before finished goes out of scope.
  ResetProcessState();
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace engine
