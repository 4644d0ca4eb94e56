#pragma once

#include <functional>

#include "engine/core/event.h"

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

/// A UI callback list (button clicks, value changes): code listeners added and removed at run time.
template <class... Args>
class UiEvent {
 public:
  /// Adds a listener; `owner` silences it once that object is destroyed. Returns a token.
  int AddListener(std::function<void(Args...)> fn, const Object* owner = nullptr) {
    return event_.AddListener(std::move(fn), owner);
  }
  bool RemoveListener(int token) { return event_.RemoveListener(token); }
  void RemoveAllListeners() { event_.Clear(); }
  /// Calls every listener in the order added.
  void Invoke(Args... args) const { event_.Invoke(args...); }
  int listenerCount() const { return event_.Count(); }

 private:
  Event<Args...> event_;
};

}  // namespace engine
