/*
 * Mirrors named inputs between this object's avatar and another one each frame, in the direction
 * set by mode. Connect stores the partner, enables or disables the component and builds the list
 * of shared names; Update copies along that list. SetOtherAvatar is the way to change partners at
 * run time, because it first zeroes what was written to the old destination.
 */
#include "game/controls/input_transfer_controller.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

using namespace engine;

using VirtualInput = AvatarOverallInput::VirtualInputComponent;

namespace {

// The avatar must not be null; an unknown name gives null.
VirtualInput* Lookup(AvatarOverallInput* avatar, const std::string& name) {
  const auto& inputs = avatar->inputs();
  auto it = inputs.find(name);
  return it == inputs.end() ? nullptr : it->second;
}

}  // namespace

AvatarOverallInput* InputTransferController::destination() const {
  // Receive writes to this avatar and any other mode writes to the other one; source() is the
  // exact mirror.
  return mode == TransferMode::Receive ? thisAvatar.Get() : OtherAvatar.Get();
}

AvatarOverallInput* InputTransferController::source() const {
  return mode == TransferMode::Receive ? OtherAvatar.Get() : thisAvatar.Get();
}

void InputTransferController::Awake() {
  if (!thisAvatar) thisAvatar = GetComponent<AvatarOverallInput>();
  if (!thisAvatar) Log::Warning("InputTransferController on {}: no avatar on this object", gameObject()->name());
  // A pairing given by the content connects at once; its own list of names, if any, is kept.
  Connect(OtherAvatar.Get(), true);
}

void InputTransferController::SetOtherAvatar(AvatarOverallInput* value) {
  // A handle whose avatar was destroyed reads as none but still counts as a connection to undo.
  const bool hadOther = OtherAvatar.id() != ObjectId{};
  // Setting the same live avatar again does nothing, but a destroyed one goes on to the cleanup
  // even when the new value is null.
  if (value == OtherAvatar.Get() && !(hadOther && !OtherAvatar)) return;
  // Has to come before Connect, which replaces both OtherAvatar and the name list that this
  // cleanup uses. Without it, a button held at the moment of the switch would stay pressed on the
  // old destination.
  if (hadOther && !ConnectedInputs.empty()) {
    if (AvatarOverallInput* to = destination()) {
      for (const std::string& name : ConnectedInputs) {
        VirtualInput* input = Lookup(to, name);
        if (!input) continue;
        input->Axis = 0.0f;
        input->Direction = Vector2();
        input->SetIsPressed(false);
      }
    }
  }
  Connect(value, false);
}

void InputTransferController::Connect(AvatarOverallInput* value, bool keepListedNames) {
  OtherAvatar = value;
  reported_.clear();
  AvatarOverallInput* self = thisAvatar.Get();
  const bool connect = value && value != self;
  // An avatar is never paired with itself; that and a null partner switch the component off, which
  // stops Update.
  SetEnabled(connect);
  if (!connect || !self || (keepListedNames && !ConnectedInputs.empty())) return;
  ConnectedInputs.clear();
  const auto& theirs = value->inputs();
  for (const AvatarOverallInput::InputEntry& entry : self->Inputs)
    if (theirs.count(entry.key)) ConnectedInputs.push_back(entry.key);
}

void InputTransferController::Update() {
  if (!OtherAvatar) {
    // The other avatar went away: undo what was written and wait for a new one.
    SetOtherAvatar(nullptr);
    // SetOtherAvatar returns early if no partner was ever set, so the component is switched off
    // here as well.
    SetEnabled(false);
    return;
  }
  AvatarOverallInput* from = source();
  AvatarOverallInput* to = destination();
  if (!from || !to) return;
  for (const std::string& name : ConnectedInputs) {
    VirtualInput* src = Lookup(from, name);
    VirtualInput* dst = Lookup(to, name);
    if (!src || !dst) {
      if (reported_ != name) {
        reported_ = name;
        Log::Warning("InputTransferController on {}: input '{}' is not on both avatars", gameObject()->name(), name);
      }
      continue;
    }
    // Only the value matching the destination's type is copied.
    switch (dst->Type) {
      case AvatarOverallInput::InputType::Button:
        dst->SetIsPressed(src->isPressed());
        break;
      case AvatarOverallInput::InputType::Direction:
        dst->Direction = src->Direction;
        break;
      case AvatarOverallInput::InputType::Axis:
        dst->Axis = src->Axis;
        break;
    }
  }
}

void InputTransferController::Reflect(TypeBuilder<InputTransferController>& t) {
  using C = InputTransferController;
  // The OtherAvatar field holds the plain reference, while the otherAvatar property writes through
  // SetOtherAvatar and so reconnects.
  t.Field("OtherAvatar", &C::OtherAvatar)
      .Field("mode", &C::mode)
      .Field("thisAvatar", &C::thisAvatar)
      .Field("ConnectedInputs", &C::ConnectedInputs)
      .Property("otherAvatar", [](const C& c) { return c.OtherAvatar; },
                [](C& c, const Ref<AvatarOverallInput>& v) { c.SetOtherAvatar(v.Get()); });
}

}  // namespace game
