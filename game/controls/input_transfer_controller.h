#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class AvatarOverallInput;

/// Mirrors the inputs two avatars share, each frame, from this avatar into the other one or back.
/// Disabled until a different avatar is connected.
class InputTransferController : public engine::Behaviour {
 public:
  enum class TransferMode { Send = 0, Receive = 1 };

  /// The connected avatar; a handle, so a destroyed one reads as none.
  engine::Ref<AvatarOverallInput> OtherAvatar;
  TransferMode mode = TransferMode::Send;
  /// The avatar on this object, taken at creation.
  engine::Ref<AvatarOverallInput> thisAvatar;
  /// Names of this avatar's inputs, in its list order, that the other avatar also has.
  std::vector<std::string> ConnectedInputs;

  AvatarOverallInput* otherAvatar() const { return OtherAvatar.Get(); }
  /// Connects another avatar (null disconnects): releases and zeroes what the old connection wrote,
  /// then enables the component only for an avatar other than this one.
  void SetOtherAvatar(AvatarOverallInput* value);

  void Awake() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<InputTransferController>& t);

 private:
  /// This avatar when receiving, else the other one.
  AvatarOverallInput* destination() const;
  AvatarOverallInput* source() const;
  /// Connects without resetting anything; decides the enabled state and the shared names.
  void Connect(AvatarOverallInput* value, bool keepListedNames);

  std::string reported_;
};

}  // namespace game
