#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/reflect/asset_ref.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Whether a renderer casts shadows.
enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

/// Base of everything that draws: materials, world bounds and visibility.
class Renderer : public ToggleableComponent {
 public:
  /// Materials as assigned, possibly shared with other renderers; after materials() these are the copies.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  /// Assigns shared materials (one per sub-mesh); forgets any copies made by materials().
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// First shared material, or null.
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  /// Replaces the first slot (adding one if there is none).
  void SetSharedMaterial(std::shared_ptr<Material> material);

  /// This renderer's own materials: the first call copies each shared one, later calls return the
  /// same copies, so editing them leaves the shared materials alone.
  const std::vector<std::shared_ptr<Material>>& materials();
  /// Assigns materials this renderer owns (not copied again by materials()).
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// First own material (copied on first use), or null.
  std::shared_ptr<Material> material();
  void SetMaterial(std::shared_ptr<Material> material);

  /// Axis-aligned box around what is drawn, in world space.
  virtual Bounds bounds() const;
  /// Headless: whether the renderer is enabled and its object active.
  bool isVisible() const { return isActiveAndEnabled(); }

  ShadowCastingMode shadowCastingMode() const { return shadowCastingMode_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCastingMode_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool value) { receiveShadows_ = value; }
  /// Order among renderers of the same queue; higher draws later.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int value) { sortingOrder_ = value; }

  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<Renderer>& t);

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // per slot: this renderer's own copy
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  int sortingOrder_ = 0;
};

/// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  /// Assigns a mesh (possibly shared with other filters).
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    meshAsset_ = AssetRef<Mesh>(mesh_, {});
    owned_ = false;
  }
  /// This filter's own mesh: the first call clones the shared one. Null if there is no mesh.
  const std::shared_ptr<Mesh>& mesh();
  /// Assigns a mesh this filter owns.
  void SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    meshAsset_ = AssetRef<Mesh>(mesh_, {});
    owned_ = true;
  }

  /// Takes the stored mesh (a resource path from content, or the mesh of the original of a copy).
  void Awake() override;
  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<MeshFilter>& t);

 private:
  std::shared_ptr<Mesh> mesh_;
  /// The mesh as stored: loaded by path on Awake, or holding mesh_ so copies share it.
  AssetRef<Mesh> meshAsset_;
  bool owned_ = false;
};

/// Draws the mesh of the object's MeshFilter.
class MeshRenderer : public Renderer {
 public:
  /// The mesh's bounds carried to world space; a zero box at the object when there is no mesh.
  Bounds bounds() const override;

  /// Takes the stored material (a resource path from content) as the first shared material.
  void Awake() override;
  /// Stored fields, for content (see render_registry.h).
  static void Reflect(TypeBuilder<MeshRenderer>& t);

 private:
  /// The material as stored ("@Materials/Grass"); empty leaves the slots as they are.
  AssetRef<Material> materialAsset_;
};

}  // namespace engine
