/*
 * Keeps the visibility flag and tells listeners only when it changes.
 */
#include "engine/kits/building/mobile_build_controls.h"

namespace engine {

void MobileBuildControls::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  onVisibilityChanged.Invoke(value);
}

}  // namespace engine
