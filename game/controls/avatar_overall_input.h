#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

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

  /// One virtual input; the list owns it and the map hands out that same object to every reader.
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
  /// The inputs themselves; a deque, so entries stay in place when more are added.
  std::deque<InputEntry> Inputs;

  /// Name to the list's own entry, built from Inputs on first read; entries added to Inputs later
  /// are not seen. Shrinking or replacing Inputs rebuilds it on the next read.
  const std::map<std::string, VirtualInputComponent*>& inputs();
  /// The list's entry of a name; a missing name is a content error (logged) and gives null.
  VirtualInputComponent* Find(const std::string& name);

  bool HasPlayer() const { return hasPlayer; }
  /// Raises OnPlayerEnter or OnPlayerExit on a change, then stores the value.
  void SetHasPlayer(bool value);

  static void Reflect(engine::TypeBuilder<AvatarOverallInput>& t);

 private:
  // Not stored, so a copy of the component builds its own map over its own list.
  std::map<std::string, VirtualInputComponent*> inputsMap;
  bool mapBuilt = false;
  // What the map was built over: entries in place and how many, to notice the list being replaced.
  const InputEntry* mappedFront = nullptr;
  std::size_t mappedCount = 0;
};

}  // namespace game
