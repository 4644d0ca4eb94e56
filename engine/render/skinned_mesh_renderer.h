#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/asset_ref.h"
#include "engine/render/renderer.h"

namespace engine {

/// Draws a mesh deformed by bones: each vertex follows up to four bones by weight.
class SkinnedMeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  /// Assigns the mesh; localBounds is refitted to it when next read (see RecalculateLocalBounds).
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);

  /// Transform per bone index of the mesh (BoneWeight indices and Mesh::bindposes).
  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  /// Replaces the bone list (at any time); localBounds is refitted when next read.
  void SetBones(std::vector<Ref<Transform>> bones);
  /// Bone that localBounds is relative to; null means this renderer's own transform.
  Transform* rootBone() const { return rootBone_.Get(); }
  /// Replaces the root bone (at any time); localBounds is refitted in its space when next read.
  void SetRootBone(Transform* bone);

  /// Box around the skinned mesh in the space of rootBone (or of this renderer without one).
  /// A cut changes mesh, bones and root bone in a row, so the refit waits until the box is asked for.
  const Bounds& localBounds() const {
    if (boundsDirty_) const_cast<SkinnedMeshRenderer*>(this)->RecalculateLocalBounds();
    return localBounds_;
  }
  void SetLocalBounds(const Bounds& bounds) {
    localBounds_ = bounds;
    boundsDirty_ = false;
  }
  /// Fits localBounds to the vertices the mesh's triangles use (all of them for a mesh without
  /// triangles) in its bind pose: through the root bone's bind pose when the root bone is one of the
  /// bones, through the bones' current placement when it is not, as is without a root.
  void RecalculateLocalBounds();

  /// Whether the skin is kept up to date while not seen (headless: informational).
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void SetUpdateWhenOffscreen(bool value) { updateWhenOffscreen_ = value; }

  /// localBounds carried to world space by the root bone (or this renderer's transform).
  Bounds bounds() const override;

  /// Writes the mesh as currently posed into `out`, in this renderer's local space: every vertex and
  /// normal moved by its weighted bones' world matrix times bind pose. Vertex order, uv and sub-meshes
  /// match sharedMesh (read its boneWeights by vertex index); `out` has no skin and fitted bounds.
  /// A bone that is missing or destroyed leaves its share of the vertex where the mesh has it.
  void BakeMesh(Mesh& out) const;

  /// Takes the stored mesh (a resource path from content, or the mesh of the original of a copy)
  /// and fits localBounds to it.
  void Awake() override;
  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

 private:
  std::shared_ptr<Mesh> mesh_;
  /// The mesh as stored: loaded by path on Awake, or holding mesh_ so copies share it.
  AssetRef<Mesh> meshAsset_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  Bounds localBounds_;
  bool boundsDirty_ = false;
  bool updateWhenOffscreen_ = false;
};

}  // namespace engine
