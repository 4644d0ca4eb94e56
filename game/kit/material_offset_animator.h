#pragma once

#include "engine/core/core.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Which way the texture frames are laid out.
enum class OffsetAxis { X = 0, Y = 1 };

/// Steps the main texture's offset through `Frames` frames, one per `Framerate` seconds of real
/// time, while enabled.
class MaterialOffsetAnimator : public engine::Behaviour {
 public:
  int Frames = 5;
  /// Seconds a frame shows.
  float Framerate = 0.1f;
  OffsetAxis Axis = OffsetAxis::Y;
  engine::Ref<engine::Renderer> renderer;
  int currentFrame = 0;

  void OnEnable() override;
  void OnDisable() override;

  /// The offset of frame `frame`; with no frames, none.
  engine::Vector2 OffsetOf(int frame) const;

  static void Reflect(engine::TypeBuilder<MaterialOffsetAnimator>& t);

 private:
  engine::Routine Animate();
  engine::Coroutine routine_;
};

}  // namespace game
