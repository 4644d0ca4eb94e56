#pragma once

#include "engine/core/core.h"

namespace engine {
class RectTransform;
template <class T>
class TypeBuilder;
}

namespace game {

/// Keeps its own rectangle on another one: anchored position (with depth), anchors, size and
/// local rotation, copied each frame.
class ConstraintRectUI : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> Source;
  /// Its own rectangle, taken at creation.
  engine::Ref<engine::RectTransform> target;

  void Awake() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<ConstraintRectUI>& t);
};

}  // namespace game
