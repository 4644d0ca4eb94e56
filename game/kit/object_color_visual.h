#pragma once

#include "engine/core/core.h"
#include "engine/math/color.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Keeps a renderer's colours: a line's start and end colour, else the main and emission colour
/// of its own material at `MaterialSlot`.
class ObjectColorVisual : public engine::Behaviour {
 public:
  int MaterialSlot = 0;
  engine::Color AlbedoColor = engine::Color(1, 1, 1, 1);
  engine::Color EmissionColor = engine::Color(1, 1, 1, 1);
  float EmissionPower = 0;
  engine::Ref<engine::Renderer> renderer;
  engine::Ref<engine::LineRenderer> lineRenderer;

  /// Shader colour the emission goes to.
  static constexpr std::string_view kEmissionColor = "_EmissionColor";

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<ObjectColorVisual>& t);
};

}  // namespace game
