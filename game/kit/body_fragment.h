#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/reflect/asset_ref.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace game {

/// One cuttable part of a skinned model: the bone it is cut at (with everything under it), the box that
/// picks its triangles, its effects and the renderers that currently draw it.
struct BodyFragment {
  /// Editor display only.
  bool ShowWireframe = true;
  bool ShowProperties = false;
  /// Equals the name of the bone object at which the fragment is cut.
  std::string Name;
  engine::Ref<engine::Transform> bone;
  bool BoundsDetails = false;
  /// Selection box in the bone's bind-pose space: centre, Euler degrees, edge lengths (a zero edge selects nothing).
  engine::Vector3 Position;
  engine::Vector3 Rotation;
  engine::Vector3 Size;
  /// Spawned on the cut-off piece, placed under the bone.
  engine::AssetRef<engine::Template> BoneEffect;
  bool BoneEffectDetails = false;
  engine::Vector3 BoneEffectPosition;
  engine::Vector3 BoneEffectRotation;
  engine::Vector3 BoneEffectSize;
  /// Spawned at the stump, placed under the bone's parent.
  engine::AssetRef<engine::Template> BoneParentEffect;
  bool BoneParentEffectDetails = false;
  engine::Vector3 BoneParentEffectPosition;
  engine::Vector3 BoneParentEffectRotation;
  engine::Vector3 BoneParentEffectSize;
  /// Editor display only.
  engine::Color color{0, 0, 0, 0};
  /// The renderers that currently draw this fragment; absent counts as empty.
  std::optional<std::vector<engine::Ref<engine::SkinnedMeshRenderer>>> SkinnedMeshes;
};

}  // namespace game
