/*
 * Turns a loaded model into a tree of game objects with a skinned renderer. CheckHierarchy has to
 * pass first, because the creation loop follows parent links without checking them and would not
 * end on a cycle. Objects are then made parents first and kept in an array indexed like
 * model.nodes, through which joint, mesh and root bone numbers become transforms.
 */
#include "engine/render/model_instance.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

/// Empty if every parent index names a node and no node is its own ancestor, else why not.
std::string CheckHierarchy(const ModelData& model) {
  const int count = static_cast<int>(model.nodes.size());
  for (int i = 0; i < count; ++i) {
    int steps = 0;
    for (int p = model.nodes[static_cast<size_t>(i)].parent; p >= 0; p = model.nodes[static_cast<size_t>(p)].parent) {
      if (p >= count) return "node " + std::to_string(i) + " has a missing parent " + std::to_string(p);
      // Without a cycle a walk meets at most count - 1 parents, so with 3 nodes a fourth step
      // proves that one was repeated.
      if (++steps > count) return "node " + std::to_string(i) + " is in a parent cycle";
    }
  }
  return {};
}

}  // namespace

GameObject* InstantiateModel(const ModelData& model, Transform* parent) {
  const std::string meshName = model.mesh ? model.mesh->name : std::string();
  if (model.nodes.empty()) {
    Log::Error("cannot instantiate model {}: it has no nodes", meshName);
    return nullptr;
  }
  if (const std::string why = CheckHierarchy(model); !why.empty()) {
    Log::Error("cannot instantiate model {}: {}", meshName, why);
    return nullptr;
  }

  int tops = 0;
  for (const ModelNode& n : model.nodes) tops += n.parent < 0 ? 1 : 0;
  GameObject* holder = tops > 1 ? GameObject::Create(meshName.empty() ? "Model" : meshName, parent) : nullptr;
  Transform* topParent = holder ? holder->transform() : parent;

  // Parents first, whatever the order of the list.
  // Each node's unmade ancestors are made first, top down, without recursion.
  std::vector<GameObject*> objects(model.nodes.size(), nullptr);
  std::vector<int> pending;
  for (int start = 0; start < static_cast<int>(model.nodes.size()); ++start) {
    // If node 0 has parent 2 and node 2 has parent 1, a top node, this pushes 0, 2, 1 and the loop
    // below creates 1, 2, 0. Starts at 1 and 2 then find their objects made and push nothing.
    for (int i = start; i >= 0 && !objects[static_cast<size_t>(i)]; i = model.nodes[static_cast<size_t>(i)].parent)
      pending.push_back(i);
    for (; !pending.empty(); pending.pop_back()) {
      const ModelNode& node = model.nodes[static_cast<size_t>(pending.back())];
      Transform* under = node.parent < 0 ? topParent : objects[static_cast<size_t>(node.parent)]->transform();
      GameObject* obj = GameObject::Create(node.name, under);
      obj->transform()->SetLocalPositionAndRotation(node.localPosition, node.localRotation);
      obj->transform()->SetLocalScale(node.localScale);
      objects[static_cast<size_t>(pending.back())] = obj;
    }
  }

  // Without a holder there is exactly one top node: the list is not empty, and a hierarchy without
  // cycles has at least one.
  GameObject* root = holder;
  if (!root)
    for (size_t i = 0; i < model.nodes.size() && !root; ++i)
      if (model.nodes[i].parent < 0) root = objects[i];

  auto nodeTransform = [&](int i) -> Transform* {
    return i >= 0 && static_cast<size_t>(i) < objects.size() ? objects[static_cast<size_t>(i)]->transform() : nullptr;
  };
  if (!model.mesh) return root;

  Transform* meshNode = nodeTransform(model.meshNode);
  auto* renderer = (meshNode ? meshNode->gameObject() : root)->AddComponent<SkinnedMeshRenderer>();
  std::vector<Ref<Transform>> bones;
  bones.reserve(model.skinJoints.size());
  // A joint without a node still takes a slot, as a null reference, because vertex weights and
  // bind poses address bones by position.
  for (int joint : model.skinJoints) bones.emplace_back(nodeTransform(joint));
  renderer->SetBones(std::move(bones));
  renderer->SetRootBone(nodeTransform(model.rootBone));
  renderer->SetSharedMesh(model.mesh);  // after the bones: fits localBounds to the root bone

  std::vector<std::shared_ptr<Material>> materials;
  for (int s = 0; s < model.mesh->subMeshCount(); ++s) {
    const size_t i = static_cast<size_t>(s);
    // Material names pair with sub-meshes by index; surplus names are ignored.
    const bool named = i < model.materials.size() && !model.materials[i].empty();
    materials.push_back(Material::Create(named ? model.materials[i] : "Default"));
  }
  renderer->SetSharedMaterials(std::move(materials));
  return root;
}

}  // namespace engine
