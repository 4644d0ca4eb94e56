#pragma once

#include <string>

#include "engine/core/core.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class AvatarOverallInput;
class InteractionReceiverController;

/// On an avatar: each frame casts from RayOrigin towards the avatar's look point, focuses the
/// receiver hit, and asks it to perform when the avatar's interact button is pressed.
class InteractionSenderController : public engine::Behaviour {
 public:
  /// Avatar input whose press performs the interaction.
  std::string InteractButton = "Interact";
  /// The avatar at or above the sender, taken at the first frame.
  engine::Ref<AvatarOverallInput> input;
  /// Start of the focus ray; the sender's own transform when none is set.
  engine::Ref<engine::Transform> RayOrigin;
  /// Reach of the focus ray.
  float RayLength = 3;
  /// Radius of a sphere cast; 0 or less casts a thin ray.
  float RayThickness = 0;
  /// Collider of the last hit.
  engine::Ref<engine::Collider> receiverCollider;
  /// The focused receiver.
  engine::Ref<InteractionReceiverController> receiver;

  InteractionReceiverController* Receiver() const { return receiver.Get(); }
  /// Unfocuses the old receiver and focuses the new one (each raising its event with this
  /// sender); nothing when the value is the current receiver.
  void SetReceiver(InteractionReceiverController* value);
  bool HasReceiver() const { return receiver.IsAlive(); }

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<InteractionSenderController>& t);

 private:
  void OnInteractPressed();
  void ClearFocus();
  // The nearest solid collider along the focus ray that is not the avatar's own, or null.
  engine::Collider* CastFocus() const;
  // Receiver found on the hit collider, kept so a disabled one can be picked up again once enabled.
  engine::Ref<InteractionReceiverController> hitReceiver_;
  // The press subscription, removed when the sender goes.
  engine::Ref<AvatarOverallInput> subscribedAvatar_;
  std::string subscribedButton_;
  int pressToken_ = 0;
};

}  // namespace game
