#pragma once

#include "engine/core/core.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class InteractionReceiverController;
class InteractionSenderController;

/// Next to a receiver: each interaction attaches the object to the sender's object, keeping its
/// world pose. A dynamic body of its own is made kinematic while carried, so it stays on its carrier.
class ObjectPickupController : public engine::Behaviour {
 public:
  void Start() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

  static void Reflect(engine::TypeBuilder<ObjectPickupController>& t);

 private:
  void Perform(InteractionSenderController* sender);

  engine::Ref<InteractionReceiverController> subscribedReceiver_;
  int performToken_ = 0;
  // The sender's object while carried; none once the object is moved elsewhere.
  engine::Ref<engine::Transform> carrier_;
  // The body this pick-up made kinematic, to let go as dynamic again when it leaves its carrier.
  engine::Ref<engine::Rigidbody> heldBody_;
};

}  // namespace game
