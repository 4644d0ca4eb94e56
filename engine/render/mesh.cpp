#include "engine/render/mesh.h"

#include <cmath>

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

bool Mesh::RecalculateTangents() {
  const size_t n = vertices.size();
  if (normals.size() != n || uv.size() != n) {
    Log::Error("mesh {}: tangents need a normal and a UV per vertex ({} vertices, {} normals, {} UVs)", name, n,
               normals.size(), uv.size());
    return false;
  }
  std::vector<Vector3> uDir(n), vDir(n);
  for (int sub = 0; sub < subMeshCount(); ++sub) {
    const std::vector<int> tris = GetTriangles(sub);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      const int a = tris[t], b = tris[t + 1], c = tris[t + 2];
      const Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
      const Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
      const float det = d1.x * d2.y - d2.x * d1.y;
      // A triangle whose UVs are collinear says nothing about the directions.
      if (std::abs(det) < 1e-12f) continue;
      const float r = 1.0f / det;
      // Unnormalised, so bigger triangles weigh more.
      const Vector3 du = (e1 * d2.y - e2 * d1.y) * r;
      const Vector3 dv = (e2 * d1.x - e1 * d2.x) * r;
      for (int v : {a, b, c}) {
        uDir[v] += du;
        vDir[v] += dv;
      }
    }
  }
  std::vector<Vector4> out(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3 nrm = normals[i].normalized();
    Vector3 t = uDir[i] - nrm * Vector3::Dot(nrm, uDir[i]);
    if (t.sqrMagnitude() < 1e-12f) {
      // No usable UV direction here: any direction across the surface keeps shading defined.
      t = Vector3::Cross(nrm, std::abs(nrm.x) < 0.9f ? Vector3::right : Vector3::up);
    }
    t.Normalize();
    const float w = Vector3::Dot(Vector3::Cross(nrm, t), vDir[i]) < 0.0f ? -1.0f : 1.0f;
    out[i] = Vector4(t, w);
  }
  tangents = std::move(out);
  return true;
}

}  // namespace engine
