/*
 * Keeps one selected index into a list of states and raises events around each change. Selection
 * by name, next and previous all end in SetStateIndex, which clamps the index, skips a change to
 * the current state, and raises `OnBeforeStateChange` and then the new state's `OnSelect`.
 */
#include "game/kit/object_state_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ControllerState::Reflect(TypeBuilder<ControllerState>& t) {
  t.Field("name", &ControllerState::name).Field("OnSelect", &ControllerState::OnSelect);
}

void ObjectStateController::SetStateIndex(int value) {
  if (States.empty()) return;
  // With three states, 7 becomes 2 and -4 becomes 0. The size is cast to int first so that
  // negative values compare as negative.
  value = std::max(std::min(value, static_cast<int>(States.size()) - 1), 0);
  // Choosing the current state again raises nothing. As the index starts at 0, choosing state 0 on
  // a fresh controller runs no event either.
  if (value == stateIndex) return;
  // Listeners here still read the old index and name; those of OnSelect read the new ones.
  OnBeforeStateChange.Invoke();
  stateIndex = value;
  // A listener of the leaving event may have emptied the list.
  if (static_cast<size_t>(value) < States.size()) States[static_cast<size_t>(value)].OnSelect.Invoke();
}

std::string ObjectStateController::StateName() const {
  // The index is a public field and the list can shrink, so it is checked here and not assumed
  // valid.
  if (stateIndex < 0 || static_cast<size_t>(stateIndex) >= States.size()) return {};
  return States[static_cast<size_t>(stateIndex)].name;
}

void ObjectStateController::SetStateName(const std::string& name) {
  for (size_t i = 0; i < States.size(); ++i) {
    if (States[i].name != name) continue;
    SetStateIndex(static_cast<int>(i));
    return;
  }
}

void ObjectStateController::SelectNext() {
  if (States.empty()) return;
  // Wraps from the last state to the first: with three states, 2 gives 3 % 3 = 0. With a single
  // state the result is the current index, so no event runs.
  SetStateIndex((stateIndex + 1) % static_cast<int>(States.size()));
}

void ObjectStateController::SelectPrevious() {
  if (States.empty()) return;
  SetStateIndex(stateIndex == 0 ? static_cast<int>(States.size()) - 1 : stateIndex - 1);
}

void ObjectStateController::Reflect(TypeBuilder<ObjectStateController>& t) {
  // The field `stateIndex` is bound to the member itself, while the property `StateIndex` goes
  // through the setter with its clamping and events.
  t.Field("stateIndex", &ObjectStateController::stateIndex)
      .Field("OnBeforeStateChange", &ObjectStateController::OnBeforeStateChange)
      .Field("States", &ObjectStateController::States)
      .Property("StateIndex", &ObjectStateController::StateIndex, &ObjectStateController::SetStateIndex)
      .Property("StateName", &ObjectStateController::StateName, &ObjectStateController::SetStateName)
      .Method("SetStateIndex", &ObjectStateController::SetStateIndex)
      .Method("SetStateName", &ObjectStateController::SetStateName)
      .Method("SelectNext", &ObjectStateController::SelectNext)
      .Method("SelectPrevious", &ObjectStateController::SelectPrevious);
}

}  // namespace game
