/*
 * Seats a sender by making it a child of the seat, and lets it out by moving it beside the
 * vehicle. Start subscribes to the receiver's interaction and to the press event of the vehicle's
 * exit input; those two events lead through Perform and ExitPressed to SetSenderSeatState, which
 * reparents the sitter and switches its rigid body. The child count is the whole occupancy state,
 * so no separate flag can drift from the hierarchy. OnDestroy undoes both subscriptions, using
 * what was remembered when they were made.
 */
#include "game/controls/avatar_seat_controller.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_collision_controller.h"
#include "game/controls/interaction_receiver_controller.h"
#include "game/controls/interaction_sender_controller.h"

namespace game {

namespace {

// Nearest body at or above `t` that does not belong to the vehicle (at or above the seat).
engine::Rigidbody* SitterBody(engine::Transform* t, engine::Transform* seat) {
  for (; t; t = t->parent()) {
    // Tested before the body lookup: a seated sender without a body of its own reaches the seat
    // and gives null. Otherwise the walk would go on to the vehicle's body, and sitting down would
    // freeze the vehicle.
    if (seat->IsChildOf(t)) return nullptr;
    if (auto* rb = t->gameObject()->GetComponent<engine::Rigidbody>()) return rb;
  }
  return nullptr;
}

}  // namespace

void AvatarSeatController::Start() {
  if (InteractionReceiverController* r = InteractionReceiver.Get()) {
    performToken_ = r->OnInteractionPerform.AddListener([this](InteractionSenderController* s) { Perform(s); }, this);
    // Remembered apart from the public InteractionReceiver field, so the token goes back to the
    // receiver that issued it even if the field is changed later.
    subscribedReceiver_ = r;
  } else {
    engine::Log::Error("AvatarSeatController on {}: no InteractionReceiver set", name());
  }
  vehicle_ = GetComponentInParent<AvatarOverallInput>();
  if (!vehicle_) {
    engine::Log::Error("AvatarSeatController on {}: no AvatarOverallInput at or above the seat", name());
    return;
  }
  const auto& map = vehicle_->inputs();
  auto it = map.find(ExitButton);
  if (it == map.end()) {
    engine::Log::Error("AvatarSeatController on {}: vehicle {} has no input '{}'", name(), vehicle_->name(), ExitButton);
    // No exit listener was added, so the ref is cleared and OnDestroy skips the removal.
    vehicle_.Reset();
    return;
  }
  exitToken_ = it->second->OnPress.AddListener([this] { ExitPressed(); }, this);
  subscribedExit_ = ExitButton;
}

void AvatarSeatController::OnDestroy() {
  if (InteractionReceiverController* r = subscribedReceiver_.Get()) r->OnInteractionPerform.RemoveListener(performToken_);
  if (AvatarOverallInput* v = vehicle_.Get()) {
    // The input is looked up again by its remembered name instead of through a kept pointer, which
    // would dangle if the vehicle's input list had been replaced.
    const auto& map = v->inputs();
    auto it = map.find(subscribedExit_);
    if (it != map.end()) it->second->OnPress.RemoveListener(exitToken_);
  }
  subscribedReceiver_.Reset();
  vehicle_.Reset();
}

void AvatarSeatController::Perform(InteractionSenderController* sender) {
  // A seat that already has a child ignores further senders, and OnEnter is not raised for them.
  if (!sender || transform()->childCount() > 0) return;
  OnEnter.Invoke();
  SetSenderSeatState(sender->transform(), true);
}

void AvatarSeatController::ExitPressed() {
  if (transform()->childCount() == 0) return;
  OnExit.Invoke();
  // OnExit listeners may have changed the seat.
  if (transform()->childCount() > 0) SetSenderSeatState(transform()->GetChild(0), false);
}

engine::Transform* AvatarSeatController::VehicleRoot() const {
  if (auto* collision = GetComponentInParent<CameraCollisionController>()) return collision->transform();
  engine::Log::Warning("AvatarSeatController on {}: no CameraCollisionController at or above the seat; using its root", name());
  return transform()->root();
}

void AvatarSeatController::SetSenderSeatState(engine::Transform* sender, bool isUsingSeat) {
  if (!sender) return;
  engine::Transform* vehicleRoot = VehicleRoot();
  // Getting out puts the sender under the vehicle root's parent, making the two siblings; a root
  // without a parent leaves the sender at the top level.
  sender->SetParent(isUsingSeat ? transform() : vehicleRoot->parent(), true);
  engine::Log::Info("Seat {} of {}: {} {}", name(), vehicleRoot->name(), sender->name(), isUsingSeat ? "sat down" : "got out");

  engine::Rigidbody* body = SitterBody(sender, transform());
  if (!body) return;
  if (isUsingSeat) {
    // Carried by the seat: still, out of the simulation's contacts and queries, asleep.
    body->SetVelocity(engine::Vector3::zero);
    body->SetAngularVelocity(engine::Vector3::zero);
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
    body->Sleep();
  } else {
    // The sitter has already been moved out from under the vehicle root, so this search cannot
    // return the sitter's own body.
    auto* vehicleBody = vehicleRoot->gameObject()->GetComponentInChildren<engine::Rigidbody>();
    body->SetIsKinematic(false);
    body->SetDetectCollisions(true);
    // Leaving a vehicle that moves at 5 units a second, the sitter starts at the same 5 instead of
    // stopping dead beside it.
    body->SetVelocity(vehicleBody ? vehicleBody->velocity() : engine::Vector3::zero);
    // Left asleep it would hang in the air until something touched it.
    body->WakeUp();
  }
}

// Content calling SetSenderSeatState by name bypasses the occupancy checks and raises neither
// OnEnter nor OnExit.
void AvatarSeatController::Reflect(engine::TypeBuilder<AvatarSeatController>& t) {
  t.Field("ExitButton", &AvatarSeatController::ExitButton)
      .Field("InteractionReceiver", &AvatarSeatController::InteractionReceiver)
      .Field("OnEnter", &AvatarSeatController::OnEnter)
      .Field("OnExit", &AvatarSeatController::OnExit)
      .Method("SetSenderSeatState", &AvatarSeatController::SetSenderSeatState);
}

}  // namespace game
