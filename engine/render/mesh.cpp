#include "engine/render/mesh.h"

#include "engine/core/log.h"

namespace engine {

std::vector<int> Mesh::GetTriangles(int sub) const {
  if (sub < 0 || sub >= subMeshCount()) return {};
  const SubMesh& s = subMeshes[static_cast<size_t>(sub)];
  std::vector<int> out;
  out.reserve(s.indices.size());
  for (uint16_t i : s.indices) out.push_back(s.baseVertex + i);
  return out;
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int sub, int baseVertex) {
  if (sub < 0 || sub > subMeshCount()) {
    Log::Error("mesh {}: sub-mesh {} out of range (has {})", name, sub, subMeshCount());
    return false;
  }
  if (triangles.size() % 3 != 0) {
    Log::Error("mesh {}: {} indices is not a whole number of triangles", name, triangles.size());
    return false;
  }
  const int vertexCount = static_cast<int>(vertices.size());
  SubMesh s;
  s.baseVertex = baseVertex;
  s.indices.reserve(triangles.size());
  for (int t : triangles) {
    const int local = t - baseVertex;
    if (t < 0 || t >= vertexCount || local < 0 || local > 0xFFFF) {
      Log::Error("mesh {}: index {} outside the vertices (count {}, base vertex {})", name, t, vertexCount,
                 baseVertex);
      return false;
    }
    s.indices.push_back(static_cast<uint16_t>(local));
  }
  if (sub == subMeshCount())
    subMeshes.push_back(std::move(s));
  else
    subMeshes[static_cast<size_t>(sub)] = std::move(s);
  return true;
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (const SubMesh& s : subMeshes) n += s.indices.size() / 3;
  return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds.SetMinMax(lo, hi);
}

}  // namespace engine
