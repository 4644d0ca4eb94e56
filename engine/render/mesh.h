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

/// How a sub-mesh stores its indices.
enum class IndexFormat { UInt16, UInt32 };

/// A triangle list over a window of the vertices: vertex = baseVertex + index. Indices are stored in
/// 16 bits while every one fits and in 32 bits otherwise; they are always handed out as 32-bit values.
class SubMesh {
 public:
  int baseVertex = 0;
  /// Box around the vertices its triangles use (with baseVertex), as of the last SetIndices with
  /// bounds or Mesh::RecalculateBounds(); a zero box at the origin for no triangles.
  Bounds bounds;

  size_t indexCount() const { return format_ == IndexFormat::UInt16 ? narrow_.size() : wide_.size(); }
  /// Index i, without baseVertex.
  uint32_t index(size_t i) const { return format_ == IndexFormat::UInt16 ? narrow_[i] : wide_[i]; }
  /// Every index, without baseVertex.
  std::vector<uint32_t> indices() const;
  /// Replaces the indices (without baseVertex), choosing the narrowest format that holds them all.
  void SetIndices(std::vector<uint32_t> indices);
  IndexFormat indexFormat() const { return format_; }

 private:
  std::vector<uint16_t> narrow_;
  std::vector<uint32_t> wide_;
  IndexFormat format_ = IndexFormat::UInt16;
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
  /// The same as 32-bit values: with baseVertex added, or as stored when applyBaseVertex is false.
  std::vector<uint32_t> GetIndices(int sub, bool applyBaseVertex = true) const;
  /// Replaces the triangles of a sub-mesh (added if sub == subMeshCount()), stored as index - baseVertex
  /// in 16 bits when every one fits, else in 32 bits. Every index must name an existing vertex at or
  /// above baseVertex; otherwise nothing changes, an error is logged and false is returned.
  bool SetTriangles(const std::vector<int>& triangles, int sub, int baseVertex = 0);
  /// As SetTriangles, from 32-bit vertex indices (baseVertex included); refits the sub-mesh's bounds
  /// when calculateBounds is set.
  bool SetIndices(const std::vector<uint32_t>& indices, int sub, int baseVertex = 0, bool calculateBounds = true);
  /// Triangles over all sub-meshes.
  int triangleCount() const;
  /// Fits bounds to the vertices (a zero box at the origin when there are none) and each sub-mesh's
  /// bounds to the vertices its triangles use.
  void RecalculateBounds();
  /// Sets each vertex normal to the area-weighted sum of the face normals of the triangles using it
  /// (unit length; zero for a vertex that no triangle uses).
  void RecalculateNormals();
  /// Fills tangents from positions, normals and UVs: each triangle's u and v directions are summed at its
  /// corners, then made perpendicular to the normal. Needs one normal and one UV per vertex; otherwise an
  /// error is logged, the tangents stay as they were and false is returned.
  bool RecalculateTangents();
  /// Deep copy.
  std::shared_ptr<Mesh> Clone() const { return std::make_shared<Mesh>(*this); }
};

}  // namespace engine
