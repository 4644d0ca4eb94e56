#pragma once

#include <string>
#include <string_view>

#include "engine/math/vector.h"

namespace engine {

/// Virtual controls written by on-screen widgets and read by input actions ("<OnScreen>/<name>").
class OnScreenControls {
 public:
  /// Sets a control's value (a stick's -1..1 vector, a button's 1 or 0).
  static void Set(std::string_view name, Vector2 value);
  /// A control's value; zero for one never set.
  static Vector2 Read(std::string_view name);
  /// Forgets every control.
  static void ResetAll();
  /// The control name in a path: "<OnScreen>/stick" and "stick" both give "stick".
  static std::string NameOf(std::string_view controlPath);
};

}  // namespace engine
