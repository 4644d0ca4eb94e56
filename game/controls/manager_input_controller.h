#pragma once

#include <string>

#include "engine/core/core.h"

namespace game {

class InputComponentController;

/// Holds template devices per player, input and device kind, under child objects named
/// "Player<index>" / <input name> / <device name>, and copies their settings onto devices.
class ManagerInputController : public engine::Behaviour {
 public:
  /// The most recently created manager; none once that one is destroyed.
  static engine::Ref<ManagerInputController> Instance;

  /// Copies the template's registered fields (base ones too, but not the value holder nor
  /// references into the template tree) onto the target. False, and nothing changed, when a
  /// level of the tree is missing or the template is not of the target's class.
  bool ApplyInputConfiguration(InputComponentController* target, int playerIndex, const std::string& inputName,
                               const std::string& deviceName) const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
