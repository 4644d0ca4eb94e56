/*
 * Provides a float colour for arithmetic and a byte colour for compact storage, with explicit
 * conversions between them. Float operations do not clamp their results, so channels may leave
 * [0,1] until conversion to bytes clamps and rounds them. Both types interpolate with t limited to
 * [0,1], and the float one also has an unclamped form.
 */
#pragma once

// Color: linear float RGBA, alpha defaults to 1. Color32: 8-bit RGBA.

#include <cstdint>

#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  // Only declared here because Color is still incomplete inside its own body; the inline constexpr
  // definitions follow below the structs.
  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

  // Index order is r, g, b, a. The range is checked by assert alone, so with asserts off any other
  // index reads alpha.
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }

  // Weighted sum in which green counts most. The weights add up to 1, so white gives 1 and pure
  // red gives 0.299; alpha is ignored.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return MathF::Max(MathF::Max(r, g), b); }

  // Alpha takes part in the arithmetic like the other channels: adding two opaque colours gives
  // alpha 2, and white * 0.5f is half transparent as well as half as bright.
  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  /// Component-wise product.
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator*(float s, Color x) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
  constexpr Color& operator+=(Color y) { return *this = *this + y; }
  constexpr Color& operator-=(Color y) { return *this = *this - y; }
  constexpr Color& operator*=(Color y) { return *this = *this * y; }
  constexpr Color& operator*=(float s) { return *this = *this * s; }
  constexpr Color& operator/=(float s) { return *this = *this / s; }
  /// Approximate, like the vectors: squared distance of the RGBA tuple below 1e-10.
  friend constexpr bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
  friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }

  // A t outside [0,1] extrapolates: from 0 to 1 with t = 1.5 a channel becomes 1.5.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, MathF::Clamp01(t)); }
};

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  /// Each channel clamped to [0,1], scaled by 255 and rounded (half to even).
  explicit Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  /// Each channel / 255.
  explicit constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  constexpr Color ToColor() const { return Color(*this); }
  static Color32 FromColor(Color c) { return Color32(c); }

  // Exact byte comparison, unlike the tolerance used for Color.
  friend constexpr bool operator==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
  friend constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }

  /// Component-wise byte lerp (t clamped), rounded like the float conversion.
  static Color32 Lerp(Color32 x, Color32 y, float t) {
    t = MathF::Clamp01(t);
    // The bytes promote to int before subtracting, so a falling channel works: 200 to 100 at t =
    // 0.25 gives 200 - 25 = 175. With t already clamped the result stays between p and q and fits
    // a byte.
    auto ch = [t](std::uint8_t p, std::uint8_t q) {
      return static_cast<std::uint8_t>(MathF::RoundToInt(p + (q - p) * t));
    };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
  }

 private:
  // Clamping comes first so that the rounded value fits 0..255: 1.7 becomes 255, and 0.5 scales to
  // 127.5, which rounds to the even 128.
  static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(MathF::RoundToInt(MathF::Clamp01(v) * 255.0f)); }
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
/// Pure yellow (1, 1, 0).
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
// Black with zero alpha, so it differs from Color::black only in alpha.
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
