/*
 * Keeps the simulated display's size, density and orientation in one process-wide struct.
 * SetResolution replaces the size, while SetOrientation swaps it when the layout turns. Both act
 * on the same width and height, so the order of calls matters.
 */
#include "engine/app/screen.h"

#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kDefaultWidth = 1080;
constexpr int kDefaultHeight = 1920;
constexpr float kDefaultDpi = 420.0f;

struct ScreenState {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  float dpi = kDefaultDpi;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  bool landscape = false;  // how the pixels are laid out; AutoRotation keeps the last one
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }

void Screen::SetResolution(int width, int height, float dpi) {
  // Written as a negated comparison so that a NaN density is rejected too.
  if (width <= 0 || height <= 0 || !(dpi > 0.0f)) {
    Log::Error("Screen::SetResolution: bad resolution {}x{} at {} dpi", width, height, dpi);
    return;
  }
  auto& s = State();
  s.width = width;
  s.height = height;
  s.dpi = dpi;
}

ScreenOrientation Screen::orientation() { return State().orientation; }

void Screen::SetOrientation(ScreenOrientation orientation) {
  auto& s = State();
  s.orientation = orientation;
  // From 1080x1920 portrait, LandscapeLeft gives 1920x1080; LandscapeRight after that changes no
  // pixels. AutoRotation keeps the current layout.
  if (orientation == ScreenOrientation::AutoRotation || IsLandscape(orientation) == s.landscape) return;
  s.landscape = !s.landscape;
  std::swap(s.width, s.height);
}

// The landscape flag returns to false together with the portrait size; the two must stay in step.
void Screen::Reset() { State() = {}; }

}  // namespace engine
