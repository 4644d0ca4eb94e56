#pragma once

#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "game/kit/base_event.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class InteractionSenderController;

/// Something an avatar can look at and use: senders focus it, unfocus it and ask it to perform;
/// content and the seat and pick-up behaviours act on its events.
class InteractionReceiverController : public engine::Behaviour {
 public:
  /// A lockable event carrying the sender; content can bind methods taking the sender.
  class InteractionEvent : public BaseEvent<InteractionSenderController*> {
   public:
    static void Reflect(engine::TypeBuilder<InteractionEvent>& t);
  };

  /// Raised by a sender that starts looking at this receiver.
  InteractionEvent OnSenderFocused;
  /// Raised by a sender that stops looking at this receiver.
  InteractionEvent OnSenderUnfocused;
  /// The first sender focused it.
  engine::ContentEvent OnInteractionActive;
  /// The last sender left it, or it was disabled while focused.
  engine::ContentEvent OnInteractionInactive;
  /// A focusing sender asked for the interaction.
  InteractionEvent OnInteractionPerform;
  /// Senders focusing it now, in the order they came.
  std::vector<engine::Ref<InteractionSenderController>> focusedSenders;

  /// Whether the sender is in the focus list.
  bool IsFocusedBy(const InteractionSenderController* sender) const;

  void Start() override;
  void OnDisable() override;

  static void Reflect(engine::TypeBuilder<InteractionReceiverController>& t);

 private:
  void SenderFocused(InteractionSenderController* sender);
  void SenderUnfocused(InteractionSenderController* sender);
  // Drops handles of senders destroyed without unfocusing.
  void PruneDeadSenders();
};

}  // namespace game
