#pragma once

#include "engine/app/cursor.h"
#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Keeps the mouse cursor in the lock state that lockMode asks for while enabled, refreshed at
/// once and every refreshRate seconds. The cursor shows whenever it is not locked.
class CursorModeInput : public engine::Behaviour {
 public:
  /// The lock state wanted, shared by every instance.
  static inline engine::CursorLockMode lockMode = engine::CursorLockMode::Locked;
  /// Seconds between refreshes, shared by every instance.
  static inline float refreshRate = 0.3f;

  /// One refresh. Going from locked straight to confined would keep the pointer held where it is,
  /// so that switch passes through none for one period.
  static void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(engine::TypeBuilder<CursorModeInput>& t);

 private:
  engine::Routine Updater();
  engine::Coroutine updater_;
};

}  // namespace game
