#pragma once

#include "engine/core/core.h"

namespace engine {
class RectTransform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class ArmHelp;

/// Scene wiring for the tutorial hand: keeps it pointing at the fight button whenever that button
/// is on screen, until the player record says the button has been pressed once.
class ArmHelpTarget : public engine::Behaviour {
 public:
  engine::Ref<ArmHelp> armHelp;
  /// The element the hand points at.
  engine::Ref<engine::RectTransform> target;
  /// ShowHandAnimation's placement.
  bool isUpSideDown = false;
  int shift = 0;
  int movingDist = 60;

  void Update() override;

  static void Reflect(engine::TypeBuilder<ArmHelpTarget>& t);

 private:
  /// Whether the running hand was started here.
  bool started_ = false;
};

}  // namespace game
