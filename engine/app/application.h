#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/app/language.h"

namespace engine {

/// The running game as a whole: language, frame rate, quitting, focus and pause, where data is saved.
class Application {
 public:
  /// The user's language: the override if one is set, else the first non-empty of LC_ALL, LC_MESSAGES, LANG.
  static Language systemLanguage();
  /// Makes systemLanguage() report this language regardless of the environment.
  static void SetLanguageOverride(Language language);
  /// Same, by enum name ("Russian") or locale ("ru_RU"); logs an error and keeps the old setting if neither fits.
  static bool SetLanguageOverride(std::string_view name);
  /// Goes back to reading the language from the environment.
  static void ClearLanguageOverride();

  /// Frames per second the frame loop aims for; -1 means as fast as it can.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  /// Asks the frame loop to finish the current frame and stop.
  static void Quit();
  /// Whether Quit() was called.
  static bool isQuitRequested();
  /// Withdraws a quit request.
  static void ClearQuit();

  /// Whether the game window has focus (true until told otherwise).
  static bool isFocused();
  /// Whether the game is paused by the system (false until told otherwise).
  static bool isPaused();
  /// Records focus and, when it changes, tells every focus listener.
  static void SetFocus(bool focused);
  /// Records the pause state and, when it changes, tells every pause listener.
  static void SetPause(bool paused);

  /// Callback that receives the new focus or pause state.
  using StateListener = std::function<void(bool)>;
  /// Registers a focus listener; the id removes it again.
  static int AddFocusListener(StateListener listener);
  /// Registers a pause listener; the id removes it again.
  static int AddPauseListener(StateListener listener);
  /// Removes a focus or pause listener; false if the id is not registered.
  static bool RemoveListener(int id);

  /// Folder where saved data lives ("." until the runner sets it).
  static const std::string& dataPath();
  static void SetDataPath(std::string path);

  /// Name of the platform the game runs on.
  static std::string_view platform();

  /// Puts everything back to start-up defaults and drops all listeners (for tests).
  static void Reset();
};

}  // namespace engine
