#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Template;
}

namespace game {

/// Something a player can drive: named virtual inputs (buttons, axes, directions) and the view data
/// the player camera writes. Behaviours on the avatar read only these inputs, never a device.
class AvatarOverallInput : public engine::Behaviour {
 public:
  enum class InputType { Button = 0, Axis = 1, Direction = 2 };

  /// One virtual input; the map hands out the same object to every reader.
  struct VirtualInputComponent {
    InputType Type = InputType::Button;
    engine::Vector2 Direction;
    float Axis = 0;
    engine::ContentEvent OnPress;
    engine::ContentEvent OnRelease;
    bool lastIsPressed = false;

    bool isPressed() const { return lastIsPressed; }
    /// Raises OnPress or OnRelease on a change (before the state is stored); nothing on a repeat.
    void SetIsPressed(bool value);

    static void Reflect(engine::TypeBuilder<VirtualInputComponent>& t);
  };

  /// A named input as the content lists it.
  struct InputEntry {
    std::string key;
    VirtualInputComponent value;
    static void Reflect(engine::TypeBuilder<InputEntry>& t);
  };

  bool hasPlayer = false;
  engine::ContentEvent OnPlayerEnter;
  engine::ContentEvent OnPlayerExit;
  engine::Vector3 CameraPosition;
  engine::Quaternion LookRotation = engine::Quaternion::identity;
  engine::Vector3 LookPosition;
  engine::AssetRef<engine::Template> AvatarLayoutPrefab;
  std::vector<InputEntry> Inputs;

  /// Name to input, built from Inputs on first read; entries added to Inputs later are not seen.
  const std::map<std::string, std::shared_ptr<VirtualInputComponent>>& inputs();
  /// The input of a name; a missing name is a content error (logged) and gives null.
  VirtualInputComponent* Find(const std::string& name);

  bool HasPlayer() const { return hasPlayer; }
  /// Raises OnPlayerEnter or OnPlayerExit on a change, then stores the value.
  void SetHasPlayer(bool value);

  static void Reflect(engine::TypeBuilder<AvatarOverallInput>& t);

 private:
  std::map<std::string, std::shared_ptr<VirtualInputComponent>> inputsMap;
  bool mapBuilt = false;
};

}  // namespace game
