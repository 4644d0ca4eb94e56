/*
 * Finds what the avatar is looking at with a cast each frame and keeps at most one receiver
 * focused. Focus changes go through SetReceiver, which raises the unfocus and focus events on the
 * receivers involved. The button press comes in separately, through a listener added in Start, and
 * acts on the receiver focused at that moment.
 */
#include "game/controls/interaction_sender_controller.h"

#include <vector>

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/interaction_receiver_controller.h"

namespace game {

namespace {

bool Usable(const InteractionReceiverController* r) { return r && r->isActiveAndEnabled(); }

}  // namespace

void InteractionSenderController::SetReceiver(InteractionReceiverController* value) {
  InteractionReceiverController* old = receiver.Get();
  // Stops Update from raising focus events again each frame while the view rests on one receiver.
  if (old == value) return;
  // The old receiver hears first, then the new one. The field changes only after both events, so
  // listeners that read Receiver() still see the old one.
  if (old) old->OnSenderUnfocused.Invoke(this);
  if (value) value->OnSenderFocused.Invoke(this);
  receiver = value;
}

void InteractionSenderController::Start() {
  input = GetComponentInParent<AvatarOverallInput>();
  if (!input) {
    engine::Log::Error("InteractionSenderController on {}: no AvatarOverallInput at or above it", name());
    return;
  }
  const auto& map = input->inputs();
  auto it = map.find(InteractButton);
  // Without the button the sender can still focus, since Update needs only the avatar; presses are
  // what it loses.
  if (it == map.end()) {
    engine::Log::Error("InteractionSenderController on {}: avatar {} has no input '{}'", name(), input->name(), InteractButton);
    return;
  }
  // Owned by the sender, so a destroyed sender no longer answers presses.
  pressToken_ = it->second->OnPress.AddListener([this] { OnInteractPressed(); }, this);
  // Kept apart from the public fields, which may change later: the token has to be removed from
  // the same input it was added to.
  subscribedAvatar_ = input;
  subscribedButton_ = InteractButton;
}

void InteractionSenderController::OnInteractPressed() {
  InteractionReceiverController* r = receiver.Get();
  // Checked again here because the receiver may have been disabled since the last Update.
  if (Usable(r)) r->OnInteractionPerform.Invoke(this);
}

engine::Collider* InteractionSenderController::CastFocus() const {
  const engine::Transform* from = RayOrigin ? RayOrigin.Get() : transform();
  const engine::Vector3 origin = from->position();
  const engine::Vector3 toLook = input->LookPosition - origin;
  const float length = toLook.magnitude();
  // A look point on the origin gives no direction, and dividing by a length near 0 would produce a
  // useless one.
  if (length <= 1e-6f || RayLength <= 0) return nullptr;
  const engine::Vector3 direction = toLook / length;
  // The cast reaches RayLength from the origin, not just to the look point: with the point 1 unit
  // away and RayLength 3, a collider at 2 is still hit. All hits are fetched because the first may
  // be the avatar's own, and the loop below depends on their coming nearest first.
  const std::vector<engine::RaycastHit> hits =
      RayThickness > 0
          ? engine::Physics::SphereCastAll(origin, RayThickness, direction, RayLength, engine::kAllLayers, engine::TriggerPolicy::Ignore)
          : engine::Physics::RaycastAll(origin, direction, RayLength, engine::kAllLayers, engine::TriggerPolicy::Ignore);
  // A ray from behind the avatar (a third-person camera as origin) would stop at the avatar's own
  // body, which the look point already looks past.
  const engine::Transform* avatarRoot = input->transform();
  for (const engine::RaycastHit& hit : hits)
    if (hit.collider && !hit.collider->transform()->IsChildOf(avatarRoot)) return hit.collider;
  return nullptr;
}

void InteractionSenderController::Update() {
  engine::Collider* hit = input ? CastFocus() : nullptr;
  if (!hit) {
    ClearFocus();
    return;
  }
  // The search up the hierarchy runs only when the collider changes. A collider without a receiver
  // is remembered too, with an empty hitReceiver_.
  if (receiverCollider.Get() != hit) {
    receiverCollider = hit;
    hitReceiver_ = hit->GetComponentInParent<InteractionReceiverController>();
  }
  // A disabled receiver is not focused; it is focused again once it is enabled while still in view.
  InteractionReceiverController* r = hitReceiver_.Get();
  SetReceiver(Usable(r) ? r : nullptr);
}

void InteractionSenderController::OnDisable() { ClearFocus(); }

// The collider is forgotten along with the receiver. If it stayed, looking back at the same
// collider would skip the lookup in Update and leave hitReceiver_ empty.
void InteractionSenderController::ClearFocus() {
  SetReceiver(nullptr);
  receiverCollider.Reset();
  hitReceiver_.Reset();
}

void InteractionSenderController::OnDestroy() {
  // The avatar may be destroyed before the sender, and then there is no event left to remove the
  // listener from.
  if (AvatarOverallInput* avatar = subscribedAvatar_.Get()) {
    const auto& map = avatar->inputs();
    auto it = map.find(subscribedButton_);
    if (it != map.end()) it->second->OnPress.RemoveListener(pressToken_);
  }
  subscribedAvatar_.Reset();
}

void InteractionSenderController::Reflect(engine::TypeBuilder<InteractionSenderController>& t) {
  t.Field("InteractButton", &InteractionSenderController::InteractButton)
      .Field("RayOrigin", &InteractionSenderController::RayOrigin)
      .Field("RayLength", &InteractionSenderController::RayLength)
      .Field("RayThickness", &InteractionSenderController::RayThickness)
      .Property(
          "Receiver", [](const InteractionSenderController& s) { return s.receiver; },
          [](InteractionSenderController& s, const engine::Ref<InteractionReceiverController>& r) { s.SetReceiver(r.Get()); })
      .Property("HasReceiver", &InteractionSenderController::HasReceiver);
}

}  // namespace game
