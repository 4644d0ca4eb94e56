/*
 * Records the pointer's lock mode and visibility in one process-wide struct; the setters only
 * store what the getters return.
 */
#include "engine/app/cursor.h"

namespace engine {
namespace {

struct CursorState {
  CursorLockMode lockState = CursorLockMode::None;
  bool visible = true;
};

CursorState& State() {
  static CursorState state;
  return state;
}

}  // namespace

CursorLockMode Cursor::lockState() { return State().lockState; }
void Cursor::SetLockState(CursorLockMode mode) { State().lockState = mode; }
bool Cursor::visible() { return State().visible; }
void Cursor::SetVisible(bool value) { State().visible = value; }
// A fresh struct carries the start-up defaults, so fields added later are reset too.
void Cursor::Reset() { State() = CursorState{}; }

}  // namespace engine
