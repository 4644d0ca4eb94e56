#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace engine {

/// One node of a loaded model, in engine space, relative to its parent.
struct ModelNode {
  std::string name;
  /// Index into ModelData::nodes, -1 for a top node.
  int parent = -1;
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one;
};

/// A skinned model: node hierarchy, the mesh with one sub-mesh per primitive, and the skin.
struct ModelData {
  std::vector<ModelNode> nodes;
  std::shared_ptr<Mesh> mesh;
  /// Node index per bone index (BoneWeight::boneIndexN and Mesh::bindposes use bone indices).
  std::vector<int> skinJoints;
  /// Node index of the skeleton's root bone.
  int rootBone = -1;
  /// Node index that carries the skinned mesh, -1 if unknown.
  int meshNode = -1;
  /// Material name per sub-mesh.
  std::vector<std::string> materials;
};

/// Loads the first skinned mesh of a glTF file (.gltf or .glb). glTF is right-handed, the engine
/// left-handed: z of positions and normals is negated, rotations become (-x, -y, z, w), matrices M
/// become S*M*S with S = diag(1, 1, -1, 1), and each triangle's winding is reversed so it stays
/// clockwise seen from the front. UVs are kept as stored (origin at the texture's top-left).
/// Logs an error naming the file and returns nothing if it cannot be read or has no skin.
std::optional<ModelData> LoadGltfModel(const std::string& path);

}  // namespace engine
