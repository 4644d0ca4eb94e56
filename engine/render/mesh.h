#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/math/bounds.h"

namespace engine {

/// Up to four bone influences of one vertex, largest weight first; unused slots have weight 0.
struct BoneWeight {
  int boneIndex0 = 0;
  int boneIndex1 = 0;
  int boneIndex2 = 0;
  int boneIndex3 = 0;
  float weight0 = 0.0f;
  float weight1 = 0.0f;
  float weight2 = 0.0f;
  float weight3 = 0.0f;
};

/// A triangle list over a window of the vertices: vertex = baseVertex + index.
struct SubMesh {
  std::vector<uint16_t> indices;
  int baseVertex = 0;
};

/// Vertex data plus one triangle list per material. Triangles are clockwise seen from the front
/// (Vector3::Cross(b - a, c - a) points out of the surface).
class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  /// Per vertex: the direction of increasing u, perpendicular to the normal, in xyz, and the handedness
  /// in w (±1), so that the direction of increasing v is Cross(normal, tangent.xyz) * w. Empty for none.
  std::vector<Vector4> tangents;
  /// One per vertex, or empty for a mesh without a skin.
  std::vector<BoneWeight> boneWeights;
  /// Inverse bind matrix per bone: mesh space to the bone's space in the bind pose.
  std::vector<Matrix4x4> bindposes;
  std::vector<SubMesh> subMeshes;
  /// Box around the vertices, as of the last RecalculateBounds().
  Bounds bounds;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  /// Triangle vertex indices of one sub-mesh with baseVertex added; empty if sub is out of range.
  std::vector<int> GetTriangles(int sub) const;
  /// Replaces the triangles of a sub-mesh (added if sub == subMeshCount()). Every index must name an
  /// existing vertex and lie in baseVertex .. baseVertex + 65535; otherwise nothing changes, an error is
  /// logged and false is returned.
  bool SetTriangles(const std::vector<int>& triangles, int sub, int baseVertex = 0);
  /// Triangles over all sub-meshes.
  int triangleCount() const;
  /// Fits bounds to the vertices (a zero box at the origin when there are none).
  void RecalculateBounds();
  /// Fills tangents from positions, normals and UVs: each triangle's u and v directions are summed at its
  /// corners, then made perpendicular to the normal. Needs one normal and one UV per vertex; otherwise an
  /// error is logged, the tangents stay as they were and false is returned.
  bool RecalculateTangents();
  /// Deep copy.
  std::shared_ptr<Mesh> Clone() const { return std::make_shared<Mesh>(*this); }
};

}  // namespace engine
