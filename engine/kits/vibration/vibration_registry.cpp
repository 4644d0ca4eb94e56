/*
 * Registers the three VibrationKind values with the type registry under their own names, one time
 * per process however often it is called.
 */
#include "engine/kits/vibration/vibration_registry.h"

#include <mutex>

#include "engine/kits/vibration/vibration.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterVibrationTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::RegisterEnum<VibrationKind>(
        "VibrationKind",
        {{"OneShot", VibrationKind::OneShot}, {"Pattern", VibrationKind::Pattern}, {"Cancel", VibrationKind::Cancel}});
  });
}

}  // namespace engine
