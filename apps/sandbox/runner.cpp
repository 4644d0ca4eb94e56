#include "apps/sandbox/runner.h"

#include <charconv>
#include <filesystem>

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/content/scene_manager.h"
#include "engine/l10n/localization_settings.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/routine/worker_pool.h"
#include "game/boot/game_types.h"

namespace sandbox {

using namespace engine;

namespace {

constexpr const char* kUsage =
    "usage: sandbox [--session FILE] [--frames N] [--seed S] [--data-dir DIR] [--language L] [--content DIR]";

bool ToInt(const std::string& text, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string DefaultContentDir() {
  if (const char* env = std::getenv("SANDBOX_CONTENT_DIR"); env && *env) return env;
  return "content";
}

}  // namespace

std::optional<RunnerOptions> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  RunnerOptions opt;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      return &args[++i];
    };
    const std::string* v = nullptr;
    long long n = 0;
    if (a == "--session" && (v = value())) {
      opt.session = *v;
    } else if (a == "--frames" && (v = value()) && ToInt(*v, n) && n >= 0 && n <= 100000000) {
      opt.frames = static_cast<int>(n);
    } else if (a == "--seed" && (v = value()) && ToInt(*v, n) && n >= 0 && n <= 0xffffffffll) {
      opt.seed = static_cast<uint32_t>(n);
    } else if (a == "--data-dir" && (v = value())) {
      opt.dataDir = *v;
    } else if (a == "--language" && (v = value())) {
      opt.language = *v;
    } else if (a == "--content" && (v = value())) {
      opt.contentDir = *v;
    } else {
      error = "bad argument \"" + a + "\"; " + kUsage;
      return std::nullopt;
    }
  }
  return opt;
}

int RunGame(const RunnerOptions& options) {
  std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  std::string dataDir = options.dataDir.empty() ? PlayerPrefs::DefaultDataDir() : options.dataDir;
  if (!PlayerPrefs::Open(dataDir)) {
    Log::Error("sandbox: cannot open the saved data in {}", dataDir);
    return 1;
  }
  Application::SetDataPath(dataDir);
  if (!options.language.empty() && !Application::SetLanguageOverride(options.language)) return 2;
  Random::InitState(options.seed);

  std::string sessionPath = options.session.empty() ? contentDir + "/Sessions/default.json" : options.session;
  std::shared_ptr<ScriptedInput> session = ScriptedInput::LoadFile(sessionPath);
  if (!session) {
    Log::Error("sandbox: no session to play ({})", sessionPath);
    return 1;
  }
  int frames = options.frames >= 0 ? options.frames : std::max(0, session->lastFrame() + 1);

  Content::SetRoot(contentDir);
  LocalizationSettings::Reset();
  LocalizationSettings::SetContentRoot(contentDir);
  game::RegisterGameTypes();

  World world;
  InputSystem::Reset();
  InputSystem::SetSource(session);
  world.AddHook(FramePhase::InputPoll, [&world] {
    InputSystem::BeginFrame(world.time().frameCount, world.time().unscaledDeltaTime);
  });
  int focusId = Application::AddFocusListener([&world](bool f) { world.NotifyApplicationFocus(f); });
  int pauseId = Application::AddPauseListener([&world](bool p) { world.NotifyApplicationPause(p); });
  Scene base = SceneManager::LoadScene("Base");
  if (!base.IsValid()) {
    Log::Error("sandbox: the base scene did not load from {}; nothing to play", contentDir);
    return 1;
  }

  Log::Info("sandbox: playing {} ({} frames, seed {}, data in {})", sessionPath, frames, options.seed, dataDir);
  int played = 0;
  for (; played < frames && !Application::isQuitRequested(); ++played) {
    world.RunFrame(options.frameTime);
    // Work handed to worker threads lands on the next frame, every run alike.
    WorkerPool::Shared().WaitIdle();
  }
  world.NotifyApplicationQuit();
  Log::Info("sandbox: {} after {} frames ({:.2f} s of game time)",
            Application::isQuitRequested() ? "quit" : "session over", played, world.time().time);

  Application::RemoveListener(focusId);
  Application::RemoveListener(pauseId);
  InputSystem::SetSource(nullptr);
  PlayerPrefs::Save();
  PlayerPrefs::Close();
  return 0;
}

}  // namespace sandbox
