/*
 * Fits a box around a skinned mesh in the space of its root bone, and bakes the current pose into
 * a plain mesh. The setters only mark the box dirty; RecalculateLocalBounds refits it, and
 * bounds() carries it to the world with the root bone's present matrix. BakeMesh blends the bone
 * matrices by vertex weight and gives its result in the renderer's local space.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

/// Upper 3x3 of the inverse transpose, for carrying normals through a scaled matrix.
Matrix4x4 NormalMatrix(const Matrix4x4& m) {
  // Stretching x by 2 must scale a normal's x by 0.5 to keep it perpendicular to the surface,
  // hence the inverse transpose. A zero inverse counts as not invertible, and m itself is used.
  const Matrix4x4 inv = m.inverse();
  return inv == Matrix4x4::zero ? m : inv.transpose();
}

}  // namespace

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  meshAsset_ = AssetRef<Mesh>(mesh_, {});
  boundsDirty_ = true;
}

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Transform>> bones) {
  bones_ = std::move(bones);
  boundsDirty_ = true;
}

void SkinnedMeshRenderer::SetRootBone(Transform* bone) {
  rootBone_ = bone;
  boundsDirty_ = true;
}

void SkinnedMeshRenderer::Awake() {
  if (mesh_ || meshAsset_.empty()) return;
  mesh_ = meshAsset_.Get();
  RecalculateLocalBounds();
}

void SkinnedMeshRenderer::RecalculateLocalBounds() {
  boundsDirty_ = false;
  if (!mesh_ || mesh_->vertices.empty()) {
    localBounds_ = Bounds();
    return;
  }
  Transform* root = rootBone_.Get();
  Matrix4x4 toRoot = Matrix4x4::identity;  // mesh space to the box's space
  if (root) {
    const auto it = std::find(bones_.begin(), bones_.end(), Ref<Transform>(root));
    const size_t index = static_cast<size_t>(it - bones_.begin());
    // The bind matrix gives the same box whatever the current pose. The fallback uses the present
    // transforms, so its result depends on when it runs.
    if (it != bones_.end() && index < mesh_->bindposes.size()) toRoot = mesh_->bindposes[index];
    else toRoot = root->worldToLocalMatrix() * transform()->localToWorldMatrix();
  }
  // A split keeps every vertex in both halves; only those the triangles use make the shape.
  const std::vector<Vector3>& vertices = mesh_->vertices;
  // Stays empty for a mesh without triangles, and the loop below then takes every vertex.
  std::vector<bool> used;
  if (mesh_->triangleCount() > 0) {
    used.assign(vertices.size(), false);
    for (const SubMesh& sub : mesh_->subMeshes)
      for (size_t i = 0; i < sub.indexCount(); ++i) {
        const size_t v = static_cast<size_t>(sub.baseVertex) + sub.index(i);
        if (v < used.size()) used[v] = true;
      }
  }
  bool any = false;
  Bounds box;
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!used.empty() && !used[i]) continue;
    const Vector3 p = toRoot.MultiplyPoint3x4(vertices[i]);
    // The first point starts the box; growing the default one would pull in the origin.
    if (!any) box = Bounds(p, Vector3::zero);
    else box.Encapsulate(p);
    any = true;
  }
  localBounds_ = box;
}

Bounds SkinnedMeshRenderer::bounds() const {
  // Must match the space chosen in RecalculateLocalBounds, which leaves the box in mesh space when
  // there is no root bone.
  const Transform* space = rootBone_.Get();
  if (!space) space = transform();
  return TransformBounds(space->localToWorldMatrix(), localBounds());
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!mesh_) {
    out = Mesh();
    return;
  }
  const Mesh& src = *mesh_;
  // Skin matrix per bone: mesh space -> bone (bind pose) -> world (current pose) -> renderer space.
  const Matrix4x4 worldToLocal = transform()->worldToLocalMatrix();
  const size_t boneCount = src.bindposes.size();
  // A bone that is missing keeps the identity, so its vertices stay where the mesh has them.
  std::vector<Matrix4x4> skin(boneCount, Matrix4x4::identity);
  std::vector<Matrix4x4> normalSkin(boneCount, Matrix4x4::identity);
  for (size_t b = 0; b < boneCount; ++b) {
    const Transform* bone = b < bones_.size() ? bones_[b].Get() : nullptr;
    if (!bone) continue;
    skin[b] = worldToLocal * bone->localToWorldMatrix() * src.bindposes[b];
    normalSkin[b] = NormalMatrix(skin[b]);
  }

  // Tangents, weights and bind poses are not carried over, since the result is already posed.
  Mesh baked;
  baked.name = src.name;
  baked.uv = src.uv;
  baked.subMeshes = src.subMeshes;
  baked.vertices = src.vertices;
  baked.normals = src.normals;
  const bool hasNormals = src.normals.size() == src.vertices.size();
  // Vertices without a weight entry keep the positions and normals copied above.
  const size_t skinned = std::min(src.vertices.size(), src.boneWeights.size());
  for (size_t i = 0; i < skinned; ++i) {
    const BoneWeight& w = src.boneWeights[i];
    const std::array<std::pair<int, float>, 4> influences = {
        {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}}};
    Vector3 p, n;
    float total = 0.0f;
    for (const auto& [index, weight] : influences) {
      // Written as a negation so that NaN weights are skipped too.
      if (!(weight > 0.0f)) continue;
      const bool known = index >= 0 && static_cast<size_t>(index) < boneCount;
      const Matrix4x4& m = known ? skin[static_cast<size_t>(index)] : Matrix4x4::identity;
      p += m.MultiplyPoint3x4(src.vertices[i]) * weight;
      if (hasNormals) {
        const Matrix4x4& nm = known ? normalSkin[static_cast<size_t>(index)] : Matrix4x4::identity;
        n += nm.MultiplyVector(src.normals[i]) * weight;
      }
      total += weight;
    }
    if (total <= 0.0f) continue;  // no influence: stays as in the mesh
    // Dividing corrects weights that do not add up to 1: x values 4 and 8 weighted 0.5 and 0.3 sum
    // to 4.4, and 4.4 / 0.8 gives 5.5.
    baked.vertices[i] = p / total;
    if (hasNormals) baked.normals[i] = n.normalized();
  }
  // The sub-mesh boxes were copied from the unposed source and have to be refitted.
  baked.RecalculateBounds();
  out = std::move(baked);
}

}  // namespace engine
