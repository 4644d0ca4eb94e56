#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector.h"

namespace engine {

/// Physics settings of one world: gravity, solver defaults, sleeping and the layer collision matrix.
/// Every World starts from the built-in values; the static calls act on the current world.
struct PhysicsSettings {
  /// Acceleration applied to bodies that use gravity.
  Vector3 gravity{0, -9.81f, 0};
  /// Solver passes per step.
  int defaultSolverIterations = 6;
  /// Velocity passes per step.
  int defaultSolverVelocityIterations = 1;
  /// Mass-normalised kinetic energy below which bodies fall asleep.
  float sleepThreshold = 0.005f;
  /// Relative speed below which contacts do not bounce.
  float bounceThreshold = 2.0f;
  /// Whether queries hit triggers under TriggerPolicy::UseGlobal.
  bool queriesHitTriggers = true;
  /// Whether queries see transforms moved since the last step.
  bool autoSyncTransforms = false;
  /// Bit j of row i: layers i and j collide.
  uint32_t layerCollisionMasks[32];

  PhysicsSettings();

  /// Reads a settings file (gravity, solver values, layer names, pairs of layers that do not collide)
  /// and applies it to the current world. A missing or malformed file, or no world, logs an error
  /// naming the file and changes nothing.
  static bool Load(const std::string& path);
  /// Makes these the settings of the current world (layer names are not touched).
  void Apply() const;
  /// The settings of the current world; the built-in ones when there is no world.
  static const PhysicsSettings& Current();
  /// The current world back to the built-in settings; its ignored collider pairs stay.
  static void ResetToDefaults();
};

}  // namespace engine
