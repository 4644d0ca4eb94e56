/*
 * Registers one loader for both glTF extensions, once per process even under concurrent calls; it
 * yields the model's mesh, or null when the file gives no model.
 */
#include "engine/render/mesh_asset.h"

#include <mutex>

#include "engine/content/resources.h"
#include "engine/render/gltf_model.h"

namespace engine {

void RegisterMeshLoader() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto load = [](const std::string&, const std::string& file) -> std::shared_ptr<Mesh> {
      std::optional<ModelData> model = LoadGltfModel(file);  // logs what is wrong with the file
      return model ? model->mesh : nullptr;
    };
    Resources::RegisterLoader<Mesh>(".gltf", load);
    Resources::RegisterLoader<Mesh>(".glb", load);
  });
}

}  // namespace engine
