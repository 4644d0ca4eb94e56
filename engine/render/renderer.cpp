/*
 * Manages material slots and filter meshes that are shared until someone asks to edit them. The
 * shared setters mark what they store as not owned; materials(), material() and MeshFilter::mesh()
 * swap it for a private copy once and mark that owned. In Renderer, owned_ must stay as long as
 * materials_, since both are indexed by slot.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    owned_[0] = false;
  }
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (owned_[i] || !materials_[i]) continue;
    materials_[i] = materials_[i]->Instantiate();
    owned_[i] = true;
  }
  return materials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), true);
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) return nullptr;
  if (!owned_[0] && materials_[0]) {
    materials_[0] = materials_[0]->Instantiate();
    owned_[0] = true;
  }
  return materials_[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  // Ensures that slot 0 exists but clears its flag, so ownership has to be set afterwards.
  SetSharedMaterial(std::move(material));
  owned_[0] = true;
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3::zero); }

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  if (mesh_ && !owned_) {
    mesh_ = mesh_->Clone();
    // Moves the stored reference to the clone, so later copies of the filter start from the edited
    // mesh.
    meshAsset_ = AssetRef<Mesh>(mesh_, {});
    owned_ = true;
  }
  return mesh_;
}

void MeshFilter::Awake() {
  // A mesh assigned before Awake wins over the stored one.
  if (!mesh_ && !meshAsset_.empty()) mesh_ = meshAsset_.Get();
}

void MeshRenderer::Awake() {
  if (!materialAsset_.empty())
    if (std::shared_ptr<Material> m = materialAsset_.Get()) SetSharedMaterial(std::move(m));
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) return Renderer::bounds();
  return TransformBounds(transform()->localToWorldMatrix(), filter->sharedMesh()->bounds);
}

}  // namespace engine
