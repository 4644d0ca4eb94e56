/*
 * Holds triangle lists over shared vertices and derives bounds, normals and tangents from them.
 * Mesh::SetTriangles converts signed indices and passes them to Mesh::SetIndices, which checks its
 * input before touching subMeshes, subtracts the base vertex and lets SubMesh choose the storage
 * width. The Recalculate methods read those indices back and overwrite the derived data. Editing
 * vertices refreshes nothing by itself, and tangents are built from the normals, so normals have
 * to be in place first.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

/// Box around the vertices that `sub`'s triangles use; a zero box at the origin for none.
Bounds FitUsed(const std::vector<Vector3>& vertices, const SubMesh& sub) {
  const size_t n = sub.indexCount();
  bool any = false;
  Vector3 lo, hi;
  for (size_t i = 0; i < n; ++i) {
    const size_t v = static_cast<size_t>(sub.baseVertex) + sub.index(i);
    // The vertex array is public and can shrink after the indices were set, so an index past its
    // end is skipped.
    if (v >= vertices.size()) continue;
    if (!any) {
      lo = hi = vertices[v];
      any = true;
    }
    lo = Vector3::Min(lo, vertices[v]);
    hi = Vector3::Max(hi, vertices[v]);
  }
  Bounds b;
  if (any) b.SetMinMax(lo, hi);
  return b;
}

}  // namespace

std::vector<uint32_t> SubMesh::indices() const {
  if (format_ == IndexFormat::UInt32) return wide_;
  return std::vector<uint32_t>(narrow_.begin(), narrow_.end());
}

void SubMesh::SetIndices(std::vector<uint32_t> indices) {
  uint32_t top = 0;
  for (uint32_t i : indices) top = std::max(top, i);
  // The largest index decides for the whole list: 65535 still fits in 16 bits, 65536 moves
  // everything to 32. An empty list leaves top at 0 and is stored as UInt16.
  if (top <= 0xFFFFu) {
    narrow_.assign(indices.begin(), indices.end());
    // clear() keeps the capacity, so shrink_to_fit() asks for the memory back. Readers pick the
    // array by format_, which must change together with the data.
    wide_.clear();
    wide_.shrink_to_fit();
    format_ = IndexFormat::UInt16;
  } else {
    wide_ = std::move(indices);
    narrow_.clear();
    narrow_.shrink_to_fit();
    format_ = IndexFormat::UInt32;
  }
}

std::vector<int> Mesh::GetTriangles(int sub) const {
  if (sub < 0 || sub >= subMeshCount()) return {};
  const SubMesh& s = subMeshes[static_cast<size_t>(sub)];
  std::vector<int> out(s.indexCount());
  for (size_t i = 0; i < out.size(); ++i) out[i] = s.baseVertex + static_cast<int>(s.index(i));
  return out;
}

std::vector<uint32_t> Mesh::GetIndices(int sub, bool applyBaseVertex) const {
  if (sub < 0 || sub >= subMeshCount()) return {};
  const SubMesh& s = subMeshes[static_cast<size_t>(sub)];
  std::vector<uint32_t> out = s.indices();
  if (applyBaseVertex && s.baseVertex != 0)
    for (uint32_t& i : out) i += static_cast<uint32_t>(s.baseVertex);
  return out;
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int sub, int baseVertex) {
  std::vector<uint32_t> indices(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    // Caught before the cast, where -1 would become 4294967295 and the log would show that number
    // instead.
    if (triangles[i] < 0) {
      Log::Error("mesh {}: index {} outside the vertices (count {}, base vertex {})", name, triangles[i],
                 vertices.size(), baseVertex);
      return false;
    }
    indices[i] = static_cast<uint32_t>(triangles[i]);
  }
  return SetIndices(indices, sub, baseVertex);
}

bool Mesh::SetIndices(const std::vector<uint32_t>& indices, int sub, int baseVertex, bool calculateBounds) {
  // sub equal to the count appends; anything larger would leave a gap in the list.
  if (sub < 0 || sub > subMeshCount()) {
    Log::Error("mesh {}: sub-mesh {} out of range (has {})", name, sub, subMeshCount());
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error("mesh {}: {} indices is not a whole number of triangles", name, indices.size());
    return false;
  }
  if (baseVertex < 0) {
    Log::Error("mesh {}: negative base vertex {}", name, baseVertex);
    return false;
  }
  const uint64_t vertexCount = vertices.size();
  const uint64_t base = static_cast<uint64_t>(baseVertex);
  std::vector<uint32_t> local(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint64_t t = indices[i];
    // With 300 vertices and base 100, index 299 is stored as 199, while 99 and 300 are refused.
    // subMeshes is still untouched here, so a refusal changes nothing.
    if (t >= vertexCount || t < base) {
      Log::Error("mesh {}: index {} outside the vertices (count {}, base vertex {})", name, t, vertexCount,
                 baseVertex);
      return false;
    }
    local[i] = static_cast<uint32_t>(t - base);
  }
  SubMesh s;
  s.baseVertex = baseVertex;
  s.SetIndices(std::move(local));
  // The sub-mesh is built anew, so without this step its bounds are the default box, not those of
  // the one it replaces.
  if (calculateBounds) s.bounds = FitUsed(vertices, s);
  if (sub == subMeshCount())
    subMeshes.push_back(std::move(s));
  else
    subMeshes[static_cast<size_t>(sub)] = std::move(s);
  return true;
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (const SubMesh& s : subMeshes) n += s.indexCount() / 3;
  return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
  for (SubMesh& s : subMeshes) s.bounds = FitUsed(vertices, s);
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Covers unused vertices too, unlike the sub-mesh boxes above.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  // One sum per vertex across all sub-meshes, so shading is smooth over their borders; vertices
  // duplicated at one position keep separate normals.
  std::vector<Vector3> sum(vertices.size());
  for (int sub = 0; sub < subMeshCount(); ++sub) {
    const std::vector<uint32_t> tris = GetIndices(sub);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      if (a >= sum.size() || b >= sum.size() || c >= sum.size()) continue;
      // Unnormalised: its length is twice the area, so bigger triangles weigh more.
      const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      sum[a] += face;
      sum[b] += face;
      sum[c] += face;
    }
  }
  // Faces that cancel out, or have no area, also leave a zero sum, which cannot be normalised.
  for (Vector3& n : sum) n = n.sqrMagnitude() > 0.0f ? n.normalized() : Vector3::zero;
  normals = std::move(sum);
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
      // Solves e1 = du * d1.x + dv * d1.y and e2 = du * d2.x + dv * d2.y. For d1 = (0.5, 0) and d2
      // = (0, 0.5), det is 0.25 and du becomes 2 * e1.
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
    // Removes the part along the normal: normal (0, 0, 1) and sum (2, 0, 1) leave (2, 0, 0).
    Vector3 t = uDir[i] - nrm * Vector3::Dot(nrm, uDir[i]);
    if (t.sqrMagnitude() < 1e-12f) {
      // No usable UV direction here: any direction across the surface keeps shading defined.
      t = Vector3::Cross(nrm, std::abs(nrm.x) < 0.9f ? Vector3::right : Vector3::up);
    }
    t.Normalize();
    // Mirrored UVs give -1: with normal +z and tangent +x the cross product is +y, so a v
    // direction of -y is negative.
    const float w = Vector3::Dot(Vector3::Cross(nrm, t), vDir[i]) < 0.0f ? -1.0f : 1.0f;
    out[i] = Vector4(t, w);
  }
  tangents = std::move(out);
  return true;
}

}  // namespace engine
