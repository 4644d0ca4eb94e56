#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class ITargetable;

/// A free-flying arrow whose nose follows its flight path; it sticks where `Embed` is called.
class ArrowFlying : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> rigidbody;
  /// Raised by nothing yet; kept for scene wiring.
  static inline engine::Event<> ArrowTrigger;
  float shootforce = 0;
  bool isFlying = false;
  engine::Ref<engine::GameObject> _owner;
  /// The target's own component, read as `ITargetable` (none when the target had none).
  engine::Ref<engine::Component> target;
  float timer = 0;

  void Awake() override;
  void Update() override;

  /// Launches the arrow along its own backward axis, remembering who shot it and at whom.
  void Shot(engine::GameObject* owner, engine::GameObject* targetObject);
  /// Stops the arrow where it is: no speed, no gravity, kinematic.
  void Embed();
  ITargetable* Target() const;

  static void Reflect(engine::TypeBuilder<ArrowFlying>& t);
};

}  // namespace game
