/*
 * Turns named inputs into shared objects that writers set and avatar behaviours read or listen to.
 * The list in Inputs owns the entries, and a lazily built map points into it, so a value written
 * through one lookup is seen through every other. Press state and player presence are both
 * edge-triggered: their setters raise an event on a change and stay silent on a repeat.
 */
#include "game/controls/avatar_overall_input.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

// The sequence true, true, false raises OnPress once, then nothing, then OnRelease once. As the
// state is stored last, a listener calling isPressed() during the event still reads the old value.
void AvatarOverallInput::VirtualInputComponent::SetIsPressed(bool value) {
  if (value && !lastIsPressed) OnPress.Invoke();
  if (!value && lastIsPressed) OnRelease.Invoke();
  lastIsPressed = value;
}

const std::map<std::string, AvatarOverallInput::VirtualInputComponent*>& AvatarOverallInput::inputs() {
  // Appending keeps the entries in place; a shorter list or a moved first entry means the list
  // was replaced and the map would point at freed entries.
  const InputEntry* front = Inputs.empty() ? nullptr : &Inputs.front();
  // With 3 entries mapped, a list of 2 forces a rebuild, while a list of 5 with the same first
  // entry keeps the map and its 3 names.
  if (mapBuilt && (Inputs.size() < mappedCount || (mappedCount > 0 && front != mappedFront))) mapBuilt = false;
  if (!mapBuilt) {
    mapBuilt = true;
    inputsMap.clear();
    mappedFront = front;
    mappedCount = Inputs.size();
    for (InputEntry& e : Inputs) {
      // On a duplicate key the first entry wins; the later one stays in the list but cannot be
      // reached by name.
      if (inputsMap.count(e.key)) {
        Log::Error("avatar {} lists the input \"{}\" twice", name(), e.key);
        continue;
      }
      inputsMap.emplace(e.key, &e.value);
    }
  }
  return inputsMap;
}

AvatarOverallInput::VirtualInputComponent* AvatarOverallInput::Find(const std::string& inputName) {
  const auto& map = inputs();
  auto it = map.find(inputName);
  if (it == map.end()) {
    Log::Error("avatar {} has no input \"{}\"", name(), inputName);
    return nullptr;
  }
  return it->second;
}

void AvatarOverallInput::SetHasPlayer(bool value) {
  // Returning early on an equal value keeps the enter and exit events to real changes.
  if (value == hasPlayer) return;
  (value ? OnPlayerEnter : OnPlayerExit).Invoke();
  hasPlayer = value;
}

void AvatarOverallInput::VirtualInputComponent::Reflect(TypeBuilder<VirtualInputComponent>& t) {
  using V = VirtualInputComponent;
  t.Field("Type", &V::Type)
      .Field("Direction", &V::Direction)
      .Field("Axis", &V::Axis)
      .Field("OnPress", &V::OnPress)
      .Field("OnRelease", &V::OnRelease)
      .Field("lastIsPressed", &V::lastIsPressed);
}

void AvatarOverallInput::InputEntry::Reflect(TypeBuilder<InputEntry>& t) {
  t.Field("key", &InputEntry::key).Field("value", &InputEntry::value);
}

void AvatarOverallInput::Reflect(TypeBuilder<AvatarOverallInput>& t) {
  using A = AvatarOverallInput;
  t.Field("hasPlayer", &A::hasPlayer)
      .Field("OnPlayerEnter", &A::OnPlayerEnter)
      .Field("OnPlayerExit", &A::OnPlayerExit)
      .Field("CameraPosition", &A::CameraPosition)
      .Field("LookRotation", &A::LookRotation)
      .Field("LookPosition", &A::LookPosition)
      .Field("AvatarLayoutPrefab", &A::AvatarLayoutPrefab)
      .Field("Inputs", &A::Inputs);
}

}  // namespace game
