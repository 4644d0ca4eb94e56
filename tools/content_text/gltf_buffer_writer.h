#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace content_tools {

/// Appends data to a model's one buffer, each block 4-byte aligned with its own view and accessor.
class GltfBufferWriter {
 public:
  GltfBufferWriter(tinygltf::Model& model, const std::string& bufferName) : model_(model) {
    model_.buffers.emplace_back();
    model_.buffers[0].name = bufferName;
  }

  /// Adds `data` as one accessor of `componentType` and `type`; returns the accessor's index.
  template <class T>
  int Add(const std::vector<T>& data, int componentType, int type, int target, bool normalized = false) {
    std::vector<unsigned char>& bytes = model_.buffers[0].data;
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = data.size() * sizeof(T);
    view.target = target;
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    bytes.insert(bytes.end(), raw, raw + view.byteLength);
    model_.bufferViews.push_back(view);

    tinygltf::Accessor acc;
    acc.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    acc.componentType = componentType;
    acc.type = type;
    acc.normalized = normalized;
    const auto size = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType)));
    acc.count = data.size() * sizeof(T) / size / static_cast<size_t>(tinygltf::GetNumComponentsInType(type));
    model_.accessors.push_back(acc);
    return static_cast<int>(model_.accessors.size()) - 1;
  }

 private:
  tinygltf::Model& model_;
};

}  // namespace content_tools
