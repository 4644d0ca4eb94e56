#pragma once

#include "engine/core/core.h"

namespace game {

/// At its first frame, gives every active device below it the settings of the manager's template
/// for its player, input (the device object's parent) and device kind (the device object's name).
class InputConfigurationController : public engine::Behaviour {
 public:
  void Start() override;
};

}  // namespace game
