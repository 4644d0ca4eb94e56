#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Has the camera on its object draw into a new render texture that a renderer's material shows.
class CameraTextureVisual : public engine::Behaviour {
 public:
  engine::Ref<engine::Renderer> Renderer;
  engine::Vector2 Resolution = engine::Vector2(256, 256);
  std::shared_ptr<engine::RenderTexture> texture;

  void Start() override;

  static void Reflect(engine::TypeBuilder<CameraTextureVisual>& t);
};

}  // namespace game
