/*
 * Applies two static cursor settings from a coroutine that starts on enable and ends on disable.
 */
#include "game/controls/cursor_mode_input.h"

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void CursorModeInput::Refresh() {
  const bool lockedToConfined = Cursor::lockState() == CursorLockMode::Locked && lockMode == CursorLockMode::Confined;
  Cursor::SetLockState(lockedToConfined ? CursorLockMode::None : lockMode);
  // Reads the state back instead of using lockMode, so visibility follows the lock state the
  // cursor reports after the call above.
  Cursor::SetVisible(Cursor::lockState() != CursorLockMode::Locked);
}

Routine CursorModeInput::Updater() {
  for (;;) {
    Refresh();
    co_await WaitForSeconds(refreshRate);
  }
}

void CursorModeInput::OnEnable() { updater_ = StartCoroutine(Updater()); }

void CursorModeInput::OnDisable() {
  if (updater_.IsRunning()) StopCoroutine(updater_);
  updater_ = Coroutine();
}

void CursorModeInput::Reflect(TypeBuilder<CursorModeInput>&) {}

}  // namespace game
