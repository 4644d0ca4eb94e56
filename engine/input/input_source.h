#pragma once

#include <vector>

#include "engine/input/input_event.h"

namespace engine {

/// Where input comes from: a device, a recording, a script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Appends the events that happened up to this frame, in order.
  virtual void Poll(int frame, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
