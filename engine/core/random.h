#pragma once

#include <cstdint>
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

/// The game's seedable random numbers (one stream for the whole process).
class Random {
 public:
  static void InitState(uint32_t seed);
  /// Back to the stream the process starts with.
  static void Reset();
  /// Integer in [min, max): the maximum is never drawn (min when max <= min).
  static int Range(int min, int max);
  /// Float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Float in [0, 1].
  static float value();
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  static Vector3 onUnitSphere();
  static Quaternion rotation();
  /// A version-4 UUID as lower-case text "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
  static std::string NewGuid();
};

}  // namespace engine
