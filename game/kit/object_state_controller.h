#pragma once

#include <string>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A named state whose event runs when it is selected.
struct ControllerState {
  std::string name;
  engine::ContentEvent OnSelect;
  static void Reflect(engine::TypeBuilder<ControllerState>& t);
};

/// Cycles through a list of states, raising the leaving and selecting events.
class ObjectStateController : public engine::Behaviour {
 public:
  using State = ControllerState;

  int stateIndex = 0;
  engine::ContentEvent OnBeforeStateChange;
  std::vector<ControllerState> States;

  int StateIndex() const { return stateIndex; }
  /// Clamped to the states; with no states nothing changes.
  void SetStateIndex(int value);
  /// The current state's name, empty when there is none.
  std::string StateName() const;
  /// Selects the first state of that name; an unknown name changes nothing.
  void SetStateName(const std::string& name);
  void SelectNext();
  void SelectPrevious();

  static void Reflect(engine::TypeBuilder<ObjectStateController>& t);
};

}  // namespace game
