#pragma once

namespace engine {

/// Which way up the device is held.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// The display the game draws to; headless runs pretend to be a portrait phone.
class Screen {
 public:
  /// Width in pixels (1080 headless).
  static int width();
  /// Height in pixels (1920 headless).
  static int height();
  /// Pixel density in dots per inch (420 headless).
  static float dpi();
  /// Sets the size and density; non-positive values are logged and ignored.
  static void SetResolution(int width, int height, float dpi);

  static ScreenOrientation orientation();
  /// Changes orientation; going between portrait and landscape swaps width and height.
  static void SetOrientation(ScreenOrientation orientation);

  /// Back to the headless defaults (for tests).
  static void Reset();
};

}  // namespace engine
