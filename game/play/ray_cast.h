#pragma once

#include "engine/core/core.h"

namespace game {

/// Ground-height queries for way-points and creatures, answered by ray casts on named layers.
class RayCast : public engine::Behaviour {
 public:
  /// Height returned when no ground is under the point.
  static constexpr float kNoGround = -1000.0f;
  /// The building-placement kit's own layer.
  static constexpr const char* kBuildingLayer = "BuildingPart";

  /// Highest ground hit straight below (x, z) on the ground layers, or kNoGround.
  float GetHeight(float x, float z) const;
  /// What stands under a footprint of the given diameter around (x, z), or null.
  engine::GameObject* WhatIsUnder(float x, float z, float diameter) const;
};

}  // namespace game
