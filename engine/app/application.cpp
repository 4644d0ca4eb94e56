/*
 * Holds the process-wide application settings in one lazily built struct that the static methods
 * read and write. Language lookups prefer an explicit override and otherwise read the environment
 * anew on each call. Focus and pause changes go through the setters, which store the new state and
 * then call the matching listeners on the caller's thread. Quitting is just a flag that other code
 * has to poll.
 */
#include "engine/app/application.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Both kinds share one list and one id sequence, so an id alone is enough to remove a listener.
struct Listener {
  int id;
  bool pause;  // false: focus listener
  Application::StateListener callback;
};

struct AppState {
  std::optional<Language> languageOverride;
  int targetFrameRate = -1;
  // Atomic, so a quit may be requested from another thread; the other fields are plain and belong
  // on one thread.
  std::atomic<bool> quitRequested{false};
  bool focused = true;
  bool paused = false;
  std::vector<Listener> listeners;
  int nextListenerId = 1;
  std::string dataPath = ".";
};

AppState& State() {
  static AppState state;
  return state;
}

int AddListener(bool pause, Application::StateListener callback) {
  auto& s = State();
  const int id = s.nextListenerId++;
  s.listeners.push_back({id, pause, std::move(callback)});
  return id;
}

// Listeners may add or remove listeners while being called: walk a snapshot of ids
// and skip any that were removed meanwhile.
void Notify(bool pause, bool value) {
  std::vector<int> ids;
  for (const auto& l : State().listeners) {
    if (l.pause == pause) ids.push_back(l.id);
  }
  for (int id : ids) {
    // A copy is called, not the stored function: the callback may remove itself or grow the list,
    // which would destroy or move the stored one while it runs.
    Application::StateListener callback;
    for (const auto& l : State().listeners) {
      if (l.id == id) callback = l.callback;
    }
    // Empty when the listener was removed since the snapshot, or was registered without a
    // function.
    if (callback) callback(value);
  }
}

}  // namespace

Language Application::systemLanguage() {
  if (State().languageOverride) return *State().languageOverride;
  // The first non-empty variable decides even if its language is not known: LC_ALL=C gives Unknown
  // without a look at LANG.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
  }
  return Language::Unknown;
}

void Application::SetLanguageOverride(Language language) { State().languageOverride = language; }

bool Application::SetLanguageOverride(std::string_view name) {
  // Enum names are tried before locales, so "Unknown" is accepted here as a real override, while
  // "ru_RU" matches no name and falls through to the locale reading.
  if (auto language = LanguageFromName(name)) {
    State().languageOverride = *language;
    return true;
  }
  const Language fromLocale = LanguageFromLocale(name);
  if (fromLocale == Language::Unknown) {
    Log::Error("unknown language '{}'", name);
    return false;
  }
  State().languageOverride = fromLocale;
  return true;
}

void Application::ClearLanguageOverride() { State().languageOverride.reset(); }

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

void Application::Quit() { State().quitRequested = true; }
bool Application::isQuitRequested() { return State().quitRequested; }
void Application::ClearQuit() { State().quitRequested = false; }

bool Application::isFocused() { return State().focused; }
bool Application::isPaused() { return State().paused; }

void Application::SetFocus(bool focused) {
  if (State().focused == focused) return;
  // Stored before notifying, so listeners that ask isFocused() see the new value and one that sets
  // the same focus again returns early instead of recursing.
  State().focused = focused;
  Notify(false, focused);
}

void Application::SetPause(bool paused) {
  if (State().paused == paused) return;
  // Same order as in SetFocus: state first, then listeners.
  State().paused = paused;
  Notify(true, paused);
}

int Application::AddFocusListener(StateListener listener) { return AddListener(false, std::move(listener)); }
int Application::AddPauseListener(StateListener listener) { return AddListener(true, std::move(listener)); }

bool Application::RemoveListener(int id) {
  auto& listeners = State().listeners;
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if (it->id == id) {
      // Erasing invalidates the iterator, so the loop must end here; ids are unique, so nothing
      // else can match.
      listeners.erase(it);
      return true;
    }
  }
  return false;
}

const std::string& Application::dataPath() { return State().dataPath; }
void Application::SetDataPath(std::string path) { State().dataPath = std::move(path); }

std::string_view Application::platform() { return "Headless"; }

void Application::Reset() {
  auto& s = State();
  s.languageOverride.reset();
  s.targetFrameRate = -1;
  s.quitRequested = false;
  s.focused = true;
  s.paused = false;
  s.listeners.clear();  // ids keep counting so a stale id never hits a new listener
  // Swapping with a temporary also hands over the old path's buffer to be freed.
  std::string(".").swap(s.dataPath);
}

}  // namespace engine
