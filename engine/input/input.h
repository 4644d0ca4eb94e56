#pragma once

#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/math/vector.h"

namespace engine {

/// What game code reads each frame: keys, mouse, touches and axes, as of the last InputSystem::BeginFrame.
class Input {
 public:
  /// Whether the key is held (or was pressed at some point this frame).
  static bool GetKey(KeyCode key);
  /// Whether the key went down this frame.
  static bool GetKeyDown(KeyCode key);
  /// Whether the key went up this frame.
  static bool GetKeyUp(KeyCode key);
  /// Same by input name ("escape", "left shift"); an unknown name logs an error once and reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);

  /// Whether any key or mouse button is held.
  static bool anyKey();
  /// Whether any key or mouse button went down this frame.
  static bool anyKeyDown();

  /// Mouse buttons: 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  /// Pointer position in pixels, bottom-left origin, z = 0.
  static Vector3 mousePosition();
  /// Wheel movement this frame.
  static Vector2 mouseScrollDelta();

  /// Fingers reported this frame, including those that ended this frame.
  static int touchCount();
  /// The i-th reported finger; out of range logs an error once and gives a Canceled touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  /// When on (the default), the first finger also drives mouse button 0 and the mouse position.
  static bool simulateMouseWithTouches();
  static void SetSimulateMouseWithTouches(bool on);
  /// When off, only the first finger down is reported; fingers added while it is down are ignored.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);

  /// Whether the device reports touches; true by default, as the game runs as a phone (headless too).
  static bool touchSupported();
  /// Tests and desktop runs say there is no touch screen.
  static void SetTouchSupported(bool supported);

  /// Smoothed axis: "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
  /// An unknown name logs an error once and reads 0.
  static float GetAxis(std::string_view name);
  /// Unsmoothed axis: -1/0/1 for the key axes.
  static float GetAxisRaw(std::string_view name);
  /// Zeroes axes and makes keys, buttons and axes read as released until the next frame.
  static void ResetInputAxes();
};

}  // namespace engine
