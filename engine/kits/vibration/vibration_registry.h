#pragma once

namespace engine {

/// Registers the vibration kit's enum of request kinds; safe to repeat.
void RegisterVibrationTypes();

}  // namespace engine
