#pragma once

#include <functional>

#include "engine/content/content_event.h"

namespace engine {

/// Where content sits inside its box; also the alignment of text and of layout children.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// Horizontal share of an anchor: 0 left, 0.5 centre, 1 right.
constexpr float HorizontalAlignment(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
/// Vertical share of an anchor measured from the top: 0 upper, 0.5 middle, 1 lower.
constexpr float VerticalAlignmentFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

/// Padding on the four sides of a box, in canvas units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  constexpr int horizontal() const { return left + right; }
  constexpr int vertical() const { return top + bottom; }
};

/// A UI event (button clicks, value changes): stored content calls, then code listeners.
template <class... Args>
using UiEvent = ContentEventOf<Args...>;

}  // namespace engine
