#pragma once

namespace engine {

/// Frame time of the current world. Inside a fixed step deltaTime reads the fixed step.
class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float fixedTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static double realtimeSinceStartup();
  static int frameCount();
  static bool inFixedTimeStep();
};

}  // namespace engine
