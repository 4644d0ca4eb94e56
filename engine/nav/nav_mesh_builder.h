#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

/// How walkable surfaces are turned into navigation data: the agent it is baked for and the voxel grid.
struct NavMeshBuildSettings {
  /// Agent radius in metres; walkable area keeps this far from walls and ledges.
  float agentRadius = 0.3f;
  /// Agent height in metres; lower ceilings are not walkable.
  float agentHeight = 1.8f;
  /// Highest step the agent walks up or down, in metres.
  float agentClimb = 0.4f;
  /// Steepest walkable slope in degrees.
  float agentSlope = 45.0f;
  /// Horizontal voxel size in metres (a third of the radius or less keeps corners accurate).
  float cellSize = 0.1f;
  /// Vertical voxel size in metres.
  float cellHeight = 0.05f;
  /// Walkable islands smaller than this (square metres) are dropped.
  float minRegionArea = 0.5f;
  /// Regions smaller than this (square metres) are merged into neighbours where possible.
  float mergeRegionArea = 4.0f;
  /// Longest polygon edge along the mesh border, in metres (0: no limit).
  float edgeMaxLength = 12.0f;
  /// How far a simplified border may stray from the voxel outline, in metres.
  float edgeMaxError = 0.13f;
  /// Most vertices per polygon, 3 to 6.
  int maxVertsPerPoly = 6;
  /// Spacing of height samples on the surface, in cells (0: no extra detail).
  float detailSampleDistance = 6.0f;
  /// Largest height error the surface detail may keep, in cell heights.
  float detailSampleMaxError = 1.0f;
  /// Area index (0 to 15) given to every walkable polygon; queries filter on 1 << area.
  int area = 0;
};

/// Baked navigation data for one piece of the world, ready to add with NavMesh::AddNavMeshData.
class NavMeshData {
 public:
  const NavMeshBuildSettings& buildSettings() const { return settings_; }
  /// Corners of the box around the walkable surface.
  Vector3 boundsMin() const { return boundsMin_; }
  Vector3 boundsMax() const { return boundsMax_; }
  int polygonCount() const { return polygonCount_; }
  int vertexCount() const { return vertexCount_; }
  /// The baked tile as the runtime reads it.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  friend class NavMeshBuilder;
  NavMeshBuildSettings settings_;
  Vector3 boundsMin_, boundsMax_;
  int polygonCount_ = 0;
  int vertexCount_ = 0;
  std::vector<uint8_t> bytes_;
};

/// Bakes navigation data from triangles.
class NavMeshBuilder {
 public:
  /// Bakes a triangle soup (three indices per triangle, front faces wound clockwise seen from outside).
  /// `triangleAreas` optionally gives each triangle its area (0 to 15); otherwise all get settings.area.
  /// Returns null and logs an error when the input is empty or invalid or nothing is walkable.
  static std::shared_ptr<NavMeshData> Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                            const NavMeshBuildSettings& settings = {},
                                            const std::vector<int>& triangleAreas = {});
  /// Appends the twelve triangles of a box (full `size`, turned by `rotation` about its centre).
  static void AddBox(std::vector<Vector3>& vertices, std::vector<int>& indices, Vector3 center, Vector3 size,
                     Quaternion rotation = Quaternion::identity);
};

}  // namespace engine
