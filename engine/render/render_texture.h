#pragma once

#include <memory>
#include <string>

namespace engine {

/// An off-screen image a camera can draw into; headless it only carries its size.
struct RenderTexture {
  std::string name;
  int width = 0;
  int height = 0;

  /// A new shared render texture.
  static std::shared_ptr<RenderTexture> Create(std::string name, int width, int height) {
    return std::make_shared<RenderTexture>(RenderTexture{std::move(name), width, height});
  }
};

}  // namespace engine
