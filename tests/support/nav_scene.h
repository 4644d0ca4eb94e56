#pragma once

// Shared test scenes for the navigation tests.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/nav/nav.h"

namespace navtest {

using engine::NavMeshBuilder;
using engine::Vector3;

/// Footprint of a wall on the floor (x/z rectangle).
struct Footprint {
  float minX, maxX, minZ, maxZ;
  bool Contains(Vector3 p, float margin = 0.0f) const {
    return p.x > minX - margin && p.x < maxX + margin && p.z > minZ - margin && p.z < maxZ + margin;
  }
  /// Whether the x/z segment a-b passes through the rectangle (slab test).
  bool Crosses(Vector3 a, Vector3 b) const {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z}, o[2] = {a.x, a.z}, lo[2] = {minX, minZ}, hi[2] = {maxX, maxZ};
    for (int i = 0; i < 2; ++i) {
      if (d[i] == 0) {
        if (o[i] <= lo[i] || o[i] >= hi[i]) return false;
        continue;
      }
      float ta = (lo[i] - o[i]) / d[i], tb = (hi[i] - o[i]) / d[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 >= t1) return false;
    }
    return true;
  }
};

/// 20 x 20 floor (top at y = 0, x and z in [-10, 10]) split by a wall along z = 0 that leaves
/// a 2 m gap at x in [2, 4]; plus a separate 4 m island at z in [12, 16] nothing connects to.
struct WallScene {
  Footprint leftWall{-10, 2, -0.2f, 0.2f};
  Footprint rightWall{4, 10, -0.2f, 0.2f};
  std::vector<Vector3> vertices;
  std::vector<int> indices;

  WallScene() {
    NavMeshBuilder::AddBox(vertices, indices, {0, -0.1f, 0}, {20, 0.2f, 20});
    NavMeshBuilder::AddBox(vertices, indices, {-4, 1, 0}, {12, 2, 0.4f});
    NavMeshBuilder::AddBox(vertices, indices, {7, 1, 0}, {6, 2, 0.4f});
    NavMeshBuilder::AddBox(vertices, indices, {0, -0.1f, 14}, {4, 0.2f, 4});
  }
  bool InWall(Vector3 p, float margin = 0.0f) const { return leftWall.Contains(p, margin) || rightWall.Contains(p, margin); }
  bool CrossesWall(Vector3 a, Vector3 b) const { return leftWall.Crosses(a, b) || rightWall.Crosses(a, b); }
};

}  // namespace navtest
