/*
 * Keeps the list of senders looking at a receiver and reports when the first one arrives and the
 * last one leaves. Senders do not edit the list themselves: they raise the receiver's focused and
 * unfocused events, and the listeners added in Start do the bookkeeping. Handles of destroyed
 * senders are dropped before the list is tested or changed.
 */
#include "game/controls/interaction_receiver_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "game/controls/interaction_sender_controller.h"

namespace game {

void InteractionReceiverController::InteractionEvent::Reflect(engine::TypeBuilder<InteractionEvent>& t) {
  t.Base<BaseEvent<InteractionSenderController*>>();
}

// Null is rejected first because the handle of a destroyed sender also reads as null and would
// match it.
bool InteractionReceiverController::IsFocusedBy(const InteractionSenderController* sender) const {
  return sender && std::any_of(focusedSenders.begin(), focusedSenders.end(),
                               [sender](const engine::Ref<InteractionSenderController>& s) { return s.Get() == sender; });
}

void InteractionReceiverController::Start() {
  // Owned by this receiver, so the listeners end with it.
  OnSenderFocused.AddListener([this](InteractionSenderController* s) { SenderFocused(s); }, this);
  OnSenderUnfocused.AddListener([this](InteractionSenderController* s) { SenderUnfocused(s); }, this);
}

void InteractionReceiverController::OnDisable() {
  PruneDeadSenders();
  // Content that lit up on the first focus hears the end of it; senders drop this receiver.
  const bool wasActive = !focusedSenders.empty();
  // Cleared before the inactive event is raised, so a listener that calls IsFocusedBy already gets
  // false.
  focusedSenders.clear();
  engine::Log::Info("Receiver has been disabled");
  if (wasActive) OnInteractionInactive.Invoke();
}

void InteractionReceiverController::SenderFocused(InteractionSenderController* sender) {
  // A disabled receiver takes no new senders.
  if (!sender || !isActiveAndEnabled()) return;
  PruneDeadSenders();
  // A repeated focus keeps a single entry, so one unfocus is enough to take the sender out.
  if (IsFocusedBy(sender)) return;
  const bool first = focusedSenders.empty();
  // Raised before the sender is added: during this event IsFocusedBy still answers false for it.
  if (first) OnInteractionActive.Invoke();
  focusedSenders.emplace_back(sender);
}

void InteractionReceiverController::SenderUnfocused(InteractionSenderController* sender) {
  PruneDeadSenders();
  auto it = std::find_if(focusedSenders.begin(), focusedSenders.end(),
                         [sender](const engine::Ref<InteractionSenderController>& s) { return s.Get() == sender; });
  if (!sender || it == focusedSenders.end()) return;
  // The sender was found above, so a size of 1 means it is the last. With A and B in the list, A
  // leaving raises nothing and B leaving then raises the event, while B is still listed.
  if (focusedSenders.size() == 1) OnInteractionInactive.Invoke();
  // The listener may have changed the list; look the sender up again.
  std::erase_if(focusedSenders, [sender](const engine::Ref<InteractionSenderController>& s) { return s.Get() == sender; });
}

void InteractionReceiverController::PruneDeadSenders() {
  std::erase_if(focusedSenders, [](const engine::Ref<InteractionSenderController>& s) { return !s; });
}

void InteractionReceiverController::Reflect(engine::TypeBuilder<InteractionReceiverController>& t) {
  t.Field("OnSenderFocused", &InteractionReceiverController::OnSenderFocused)
      .Field("OnSenderUnfocused", &InteractionReceiverController::OnSenderUnfocused)
      .Field("OnInteractionActive", &InteractionReceiverController::OnInteractionActive)
      .Field("OnInteractionInactive", &InteractionReceiverController::OnInteractionInactive)
      .Field("OnInteractionPerform", &InteractionReceiverController::OnInteractionPerform);
}

}  // namespace game
