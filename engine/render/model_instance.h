#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/gltf_model.h"

namespace engine {

/// Builds a loaded model as game objects under `parent` (or at the scene root): one object per node
/// with the node's local pose, and on the mesh node (the root without one) a SkinnedMeshRenderer
/// sharing the model's mesh, its bones mapped from the skin joints, the root bone set and one new
/// Material per sub-mesh named after the model's material (or "Default"). Returns the object of the
/// single top node, or a new object named after the mesh holding several top nodes. Logs an error
/// and creates nothing for a model without nodes, or with broken parent links.
GameObject* InstantiateModel(const ModelData& model, Transform* parent = nullptr);

}  // namespace engine
