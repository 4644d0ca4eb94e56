#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace engine {

class SkinnedMeshRenderer;

/// CPU skinning reference: the world position of every vertex of `mesh` as `bones` stand now. Each
/// vertex is the weighted sum of bone.localToWorld * bindpose applied to it (weights normalised to
/// their total). A vertex without weights, and the share of a bone that is missing, destroyed or has
/// no bind pose, is placed by `unskinned` instead.
std::vector<Vector3> SkinVertices(const Mesh& mesh, const std::vector<Ref<Transform>>& bones,
                                  const Matrix4x4& unskinned = Matrix4x4::identity);

/// The same for a renderer: its shared mesh and bones, unskinned vertices placed by its transform.
/// Empty without a mesh.
std::vector<Vector3> SkinVertices(const SkinnedMeshRenderer& renderer);

}  // namespace engine
