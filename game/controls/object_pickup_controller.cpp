/*
 * Attaches an object to whoever interacts with it and gives its body back to physics when it
 * leaves. Start subscribes to the receiver on the same object, each interaction runs Perform, and
 * the parent change made there reaches OnTransformParentChanged, which compares the new parent
 * with the remembered carrier to tell a pick-up from a removal.
 */
#include "game/controls/object_pickup_controller.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/interaction_receiver_controller.h"
#include "game/controls/interaction_sender_controller.h"

namespace game {

void ObjectPickupController::Start() {
  auto* r = GetComponent<InteractionReceiverController>();
  if (!r) {
    engine::Log::Error("ObjectPickupController on {}: no InteractionReceiverController on its object", name());
    return;
  }
  performToken_ = r->OnInteractionPerform.AddListener([this](InteractionSenderController* s) { Perform(s); }, this);
  subscribedReceiver_ = r;
}

void ObjectPickupController::OnDestroy() {
  // The ref is empty when Start found no receiver, and there is then no listener to remove.
  if (InteractionReceiverController* r = subscribedReceiver_.Get()) r->OnInteractionPerform.RemoveListener(performToken_);
  subscribedReceiver_.Reset();
}

void ObjectPickupController::Perform(InteractionSenderController* sender) {
  if (!sender) return;
  engine::Transform* carrier = sender->transform();
  // Set first, so the parent change below is seen as the pick-up itself.
  carrier_ = carrier;
  transform()->SetParent(carrier, true);
  engine::Log::Info("Pick-up {} taken by {}", name(), carrier->name());
  auto* body = GetComponent<engine::Rigidbody>();
  // A body that was kinematic before the first pick-up is not remembered, so it stays kinematic
  // afterwards. When a second sender takes a carried object, heldBody_ keeps its value from the
  // first pick-up.
  if (body && !body->isKinematic()) {
    body->SetIsKinematic(true);
    heldBody_ = body;
  }
}

void ObjectPickupController::OnTransformParentChanged() {
  engine::Transform* carrier = carrier_.Get();
  if (carrier && transform()->parent() && transform()->parent()->IsChildOf(carrier)) return;
  carrier_.Reset();
  // Taken off its carrier (by content, or the carrier went): falls again as it did before.
  if (engine::Rigidbody* body = heldBody_.Get()) {
    body->SetIsKinematic(false);
    body->WakeUp();
  }
  heldBody_.Reset();
}

void ObjectPickupController::Reflect(engine::TypeBuilder<ObjectPickupController>& t) { (void)t; }

}  // namespace game
