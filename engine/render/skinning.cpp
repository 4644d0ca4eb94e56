/*
 * Computes skinned positions on the CPU in two passes: one matrix per bone first, then a weighted
 * blend of those matrices' results for each vertex. The renderer overload passes its mesh, bones
 * and local-to-world matrix to the general one. Nothing is kept between calls, so the result
 * follows the bone transforms at the time of the call.
 */
#include "engine/render/skinning.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

std::vector<Vector3> SkinVertices(const Mesh& mesh, const std::vector<Ref<Transform>>& bones,
                                  const Matrix4x4& unskinned) {
  // A bone without a bind pose, or a bind pose without a bone, is cut off here and its index later
  // counts as unknown.
  const size_t boneCount = std::min(bones.size(), mesh.bindposes.size());
  std::vector<Matrix4x4> skin(boneCount, unskinned);
  std::vector<bool> live(boneCount, false);
  for (size_t b = 0; b < boneCount; ++b) {
    const Transform* bone = bones[b].Get();
    if (!bone) continue;
    skin[b] = bone->localToWorldMatrix() * mesh.bindposes[b];
    live[b] = true;
  }
  std::vector<Vector3> out(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3& v = mesh.vertices[i];
    if (i >= mesh.boneWeights.size()) {
      out[i] = unskinned.MultiplyPoint3x4(v);
      continue;
    }
    const BoneWeight& w = mesh.boneWeights[i];
    const std::array<std::pair<int, float>, 4> influences = {
        {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}}};
    Vector3 p;
    float total = 0.0f;
    for (const auto& [index, weight] : influences) {
      if (!(weight > 0.0f)) continue;
      const bool known = index >= 0 && static_cast<size_t>(index) < boneCount && live[static_cast<size_t>(index)];
      p += (known ? skin[static_cast<size_t>(index)] : unskinned).MultiplyPoint3x4(v) * weight;
      total += weight;
    }
    // Dividing by the total keeps weights that do not sum to 1 from scaling the vertex: 0.5 and
    // 0.3 are divided by 0.8.
    out[i] = total > 0.0f ? p / total : unskinned.MultiplyPoint3x4(v);
  }
  return out;
}

std::vector<Vector3> SkinVertices(const SkinnedMeshRenderer& renderer) {
  const auto& mesh = renderer.sharedMesh();
  if (!mesh) return {};
  return SkinVertices(*mesh, renderer.bones(), renderer.transform()->localToWorldMatrix());
}

}  // namespace engine
