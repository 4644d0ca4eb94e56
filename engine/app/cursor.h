#pragma once

namespace engine {

/// Where the pointer may go.
enum class CursorLockMode {
  /// Free to move and leave the window.
  None,
  /// Held at the window's centre.
  Locked,
  /// Kept inside the window.
  Confined,
};

/// The system pointer's lock and visibility. Headless runs only record them.
class Cursor {
 public:
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);
  /// Whether the pointer is drawn (true at start-up).
  static bool visible();
  static void SetVisible(bool value);
  /// Back to a free, visible pointer.
  static void Reset();
};

}  // namespace engine
