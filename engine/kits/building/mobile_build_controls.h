#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

template <class T>
class TypeBuilder;

/// The on-screen building controls of a touch device: whether they are shown (state only for now).
class MobileBuildControls : public Behaviour {
 public:
  /// Raised with the new state when the controls are shown or hidden.
  Event<bool> onVisibilityChanged;

  bool isVisible() const { return visible_; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void Toggle() { SetVisible(!visible_); }

  static void Reflect(TypeBuilder<MobileBuildControls>& t);

 private:
  bool visible_ = false;
};

}  // namespace engine
