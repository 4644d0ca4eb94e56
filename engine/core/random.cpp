/*
 * Draws the game's random values from one shared, seedable generator and GUIDs from a second, so
 * making a GUID does not shift the sequence of game values. The float, vector and rotation methods
 * build on Unit.
 */
#include "engine/core/random.h"

#include <cmath>
#include <random>

#include "engine/math/mathf.h"

namespace engine {

namespace {

struct RandomState {
  std::mt19937 values{12345u};
  std::mt19937_64 guids{0x9e3779b97f4a7c15ull};
};

RandomState& S() {
  static RandomState s;
  return s;
}

// Uniform float in [0, 1] with both ends reachable.
float Unit() { return static_cast<float>(S().values() / 4294967295.0); }

}  // namespace

void Random::InitState(uint32_t seed) {
  S().values.seed(seed);
  S().guids.seed(0x9e3779b97f4a7c15ull ^ seed);
}

void Random::Reset() { S() = RandomState{}; }

int Random::Range(int min, int max) {
  // An empty range returns before the distribution, which requires its lower bound not to exceed
  // its upper, and uses up no draw.
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(S().values);
}

float Random::Range(float min, float max) { return min + (max - min) * Unit(); }

float Random::value() { return Unit(); }

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // Points in the corners of the cube are thrown away and redrawn, which keeps the rest uniform.
    // About 52% of tries succeed.
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 v = insideUnitSphere();
    float m = v.magnitude();
    // A vector this short is redrawn, since dividing by a length near zero would not give a
    // reliable direction.
    if (m > 1e-4f) return v / m;
  }
}

Quaternion Random::rotation() {
  // Uniform over rotations (Shoemake).
  float u1 = Unit(), u2 = Unit() * 2 * MathF::PI, u3 = Unit() * 2 * MathF::PI;
  float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

std::string Random::NewGuid() {
  uint64_t hi = S().guids(), lo = S().guids();
  hi = (hi & ~0x000000000000f000ull) | 0x0000000000004000ull;  // version 4
  lo = (lo & ~0xc000000000000000ull) | 0x8000000000000000ull;  // variant 10xx
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  auto put = [&](uint64_t v, int from, int to) {
    // Writes hex digits from number from down to to + 1, counting from the lowest as 1; put(hi, 4,
    // 0) shifts by 12, 8, 4 and 0.
    for (int i = from; i > to; --i) s.push_back(hex[(v >> ((i - 1) * 4)) & 0xf]);
  };
  put(hi, 16, 8);
  s.push_back('-');
  put(hi, 8, 4);
  s.push_back('-');
  put(hi, 4, 0);
  s.push_back('-');
  put(lo, 16, 12);
  s.push_back('-');
  put(lo, 12, 0);
  return s;
}

}  // namespace engine
