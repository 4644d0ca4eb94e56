#pragma once

namespace engine {

/// Makes meshes loadable by resource path: Resources::Load<Mesh>("Models/Humanoid") reads the mesh of
/// Models/Humanoid.gltf (or .glb) through LoadGltfModel; safe to repeat.
void RegisterMeshLoader();

}  // namespace engine
