#pragma once

#include <string>

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;
class InteractionReceiverController;
class InteractionSenderController;

/// A seat of a vehicle: a sender performing on its receiver sits down (becomes the seat's child),
/// and the vehicle's exit button lets the sitter out again. Occupied while the seat has a child.
class AvatarSeatController : public engine::Behaviour {
 public:
  /// Input of the vehicle's avatar that lets the sitter out.
  std::string ExitButton = "Exit";
  /// The receiver whose interaction seats its sender.
  engine::Ref<InteractionReceiverController> InteractionReceiver;
  /// Raised before a sender sits down.
  engine::ContentEvent OnEnter;
  /// Raised before the sitter leaves.
  engine::ContentEvent OnExit;

  /// Seats `sender` (under the seat) or lets it out (beside the vehicle), keeping its world pose,
  /// and switches its rigid body between carried and free.
  void SetSenderSeatState(engine::Transform* sender, bool isUsingSeat);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<AvatarSeatController>& t);

 private:
  void Perform(InteractionSenderController* sender);
  void ExitPressed();
  // Object of the nearest camera collision list at or above the seat; the seat's root without one.
  engine::Transform* VehicleRoot() const;

  engine::Ref<InteractionReceiverController> subscribedReceiver_;
  int performToken_ = 0;
  engine::Ref<AvatarOverallInput> vehicle_;
  std::string subscribedExit_;
  int exitToken_ = 0;
};

}  // namespace game
