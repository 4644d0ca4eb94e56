/*
 * Turns input events into per-frame state and answers the game's queries from it. BeginFrame
 * drives the work: it clears what belonged to the last frame, applies events held back earlier and
 * then the newly polled ones, builds the touch list and steps the smoothed axes. Keys, mouse
 * buttons and touches share one InputState, and the first finger can also write the mouse position
 * and Mouse0, so touch handling shows up in mouse queries. Gamepad events are passed on to
 * Gamepad::Apply. Queries give last frame's answers until BeginFrame has run for the new one.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_controls.h"

namespace engine {
namespace {

constexpr float kAxisSensitivity = 3.0f;  // units per second towards the pressed direction
constexpr float kAxisGravity = 3.0f;      // units per second back to rest
constexpr float kMouseAxisScale = 0.1f;
constexpr float kDoubleTapSeconds = 0.5f;
constexpr float kDoubleTapPixels = 100.0f;
constexpr int kMouseButtonCount = 3;

// The flags are independent: a key pressed and released within one frame ends with held false but
// down and up both true, so a short tap is not lost.
struct KeyState {
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
};

struct Finger {
  int id = 0;
  Vector2 position;
  Vector2 frameStart;  // position at the start of this frame
  // Time of the last frame in which the finger did something other than rest; BuildTouches
  // measures deltaTime from it.
  float lastChange = 0.0f;
  int tapCount = 1;
  bool began = false;  // these three describe this frame
  bool ended = false;
  bool canceled = false;
  bool active() const { return !ended && !canceled; }
};

struct InputState {
  std::shared_ptr<InputSource> source;
  int frame = -1;
  float time = 0.0f;  // unscaled seconds since start

  std::array<KeyState, kKeyCodeCount> keys{};
  Vector2 mouse;
  Vector2 mouseDelta;
  Vector2 scroll;

  std::vector<Finger> fingers;   // in the order they began
  // An id stays here until its end or cancel arrives, so the finger remains ignored even after the
  // first one lifts.
  std::vector<int> ignoredFingers;  // began while multi-touch was off and another finger was down
  // -1 when there is none. It is not handed to another finger that is still down; a new one is
  // chosen when a touch begins with no active finger.
  int primaryFinger = -1;        // drives the simulated mouse
  std::vector<Touch> touches;
  std::vector<InputEvent> deferred;  // touch events that must wait for the next frame
  std::vector<InputEvent> events;

  // Minus infinity makes the time since the last tap infinite, so the first touch starts with a
  // tap count of 1.
  float lastTapTime = -std::numeric_limits<float>::infinity();
  Vector2 lastTapPosition;
  int lastTapCount = 0;

  float horizontal = 0.0f;
  float vertical = 0.0f;
  bool suppressed = false;  // ResetInputAxes was called this frame

  bool simulateMouse = true;
  bool multiTouch = true;
  bool touchSupported = true;
  std::unordered_set<std::string> reported;  // names already logged as unknown
};

InputState& State() {
  static InputState state;
  return state;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool SamePosition(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

// Callers prefix the key with its kind ("axis:", "key:", "touch:"), so the same text used as an
// axis and as a key name is logged once for each.
void ReportOnce(std::string key, std::string_view message) {
  if (State().reported.insert(std::move(key)).second) Log::Error("{}", message);
}

// Null for None and for codes outside the table; Press, Release and the query helpers treat null
// as a key that does nothing.
KeyState* KeyAt(KeyCode key) {
  const int index = static_cast<int>(key);
  if (key == KeyCode::None || index < 0 || index >= kKeyCodeCount) return nullptr;
  return &State().keys[static_cast<size_t>(index)];
}

void Press(KeyCode key) {
  KeyState* k = KeyAt(key);
  // A repeated press of a held key is dropped, so auto-repeat does not set down again.
  if (k == nullptr || k->held) return;
  k->held = true;
  k->down = true;
}

void Release(KeyCode key) {
  KeyState* k = KeyAt(key);
  // A release without a press is dropped, so up is set only for a key that was held.
  if (k == nullptr || !k->held) return;
  k->held = false;
  k->up = true;
}

void MoveMouse(Vector2 position) {
  auto& s = State();
  // Adds up the moves of one frame: x going 10, 14, 20 gives a delta of 10, not just the last 6.
  s.mouseDelta += position - s.mouse;
  s.mouse = position;
}

KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

// Also finds fingers that ended this frame, as they stay listed until the next BeginFrame. The
// pointer is into the vector, so adding a finger may invalidate it.
Finger* FindFinger(int id) {
  for (auto& f : State().fingers) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

bool AnyActiveFinger() {
  const auto& fingers = State().fingers;
  return std::any_of(fingers.begin(), fingers.end(), [](const Finger& f) { return f.active(); });
}

void BeginTouch(const InputEvent& e) {
  auto& s = State();
  if (!s.multiTouch && AnyActiveFinger()) {
    s.ignoredFingers.push_back(e.fingerId);
    return;
  }
  // Has to be taken before the push_back below, or the new finger would count itself as already
  // active.
  const bool first = !AnyActiveFinger();
  Finger f;
  f.id = e.fingerId;
  f.position = f.frameStart = e.position;
  f.lastChange = s.time;
  f.began = true;
  const Vector2 fromLastTap = e.position - s.lastTapPosition;
  // Compares squared distance to avoid a root. A touch 0.3 s after the last tap and (60, 80)
  // pixels away gives 3600 + 6400 = 10000, just within the limit, so the count goes up by one.
  const bool again = s.time - s.lastTapTime <= kDoubleTapSeconds &&
                     fromLastTap.x * fromLastTap.x + fromLastTap.y * fromLastTap.y <= kDoubleTapPixels * kDoubleTapPixels;
  f.tapCount = again ? s.lastTapCount + 1 : 1;
  s.fingers.push_back(f);
  if (first) {
    s.primaryFinger = e.fingerId;
    if (s.simulateMouse) {
      s.mouse = e.position;  // the pointer jumps to the finger; that is not mouse movement
      Press(KeyCode::Mouse0);
    }
  }
}

void EndTouch(Finger& f, const InputEvent& e) {
  auto& s = State();
  const bool primary = s.primaryFinger == f.id;
  if (e.hasPosition) {
    f.position = e.position;
    // Move before the primary id is cleared and the button released below, so the final stretch of
    // the drag still counts as mouse movement.
    if (primary && s.simulateMouse) MoveMouse(e.position);
  }
  if (e.type == InputEventType::TouchCancel) {
    // A cancelled touch leaves the last-tap record alone, so it does not count towards a double
    // tap.
    f.canceled = true;
  } else {
    f.ended = true;
    s.lastTapTime = s.time;
    s.lastTapPosition = f.position;
    s.lastTapCount = f.tapCount;
  }
  // Runs for a cancel as well as an end, so the simulated button does not stay held after the
  // system takes the touch away.
  if (primary) {
    s.primaryFinger = -1;
    if (s.simulateMouse) Release(KeyCode::Mouse0);
  }
}

// A finger can change phase only once per frame: a begin after an end (or an end after a begin)
// waits for the next frame, together with everything that finger does after it.
void ApplyTouch(const InputEvent& e, std::vector<int>& deferredFingers) {
  auto& s = State();
  const auto defer = [&] {
    s.deferred.push_back(e);
    deferredFingers.push_back(e.fingerId);
  };
  // Once one event of a finger waits, its later ones must wait too, or they would overtake it.
  if (Contains(deferredFingers, e.fingerId)) return defer();

  auto ignored = std::find(s.ignoredFingers.begin(), s.ignoredFingers.end(), e.fingerId);
  if (ignored != s.ignoredFingers.end()) {
    if (e.type == InputEventType::TouchEnd || e.type == InputEventType::TouchCancel) s.ignoredFingers.erase(ignored);
    return;
  }

  Finger* f = FindFinger(e.fingerId);
  switch (e.type) {
    case InputEventType::TouchBegin:
      // The id was reused within the frame. The old finger still has to be reported as ended, and
      // BeginFrame drops it before the waiting begin is applied.
      if (f != nullptr && !f->active()) return defer();
      if (f == nullptr) return BeginTouch(e);
      [[fallthrough]];  // already down: treat as a move
    case InputEventType::TouchMove:
      if (f == nullptr) return;
      if (!f->active()) return defer();
      f->position = e.position;
      if (s.primaryFinger == f->id && s.simulateMouse) MoveMouse(e.position);
      return;
    case InputEventType::TouchEnd:
    case InputEventType::TouchCancel:
      if (f == nullptr || !f->active()) return;
      // A tap that starts and finishes in one poll is spread over two frames: Began in this one,
      // Ended in the next.
      if (f->began) return defer();
      return EndTouch(*f, e);
    default:
      return;
  }
}

void Apply(const InputEvent& e, std::vector<int>& deferredFingers) {
  auto& s = State();
  switch (e.type) {
    case InputEventType::KeyDown:
      return Press(e.key);
    case InputEventType::KeyUp:
      return Release(e.key);
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
      // A button outside 0..2 drops the whole event, including its position.
      if (e.button < 0 || e.button >= kMouseButtonCount) return;
      if (e.hasPosition) MoveMouse(e.position);
      if (e.type == InputEventType::MouseDown) {
        Press(MouseKey(e.button));
      } else {
        Release(MouseKey(e.button));
      }
      return;
    case InputEventType::MouseMove:
      return MoveMouse(e.position);
    case InputEventType::Scroll:
      s.scroll += e.delta;
      return;
    case InputEventType::TouchBegin:
    case InputEventType::TouchMove:
    case InputEventType::TouchEnd:
    case InputEventType::TouchCancel:
      return ApplyTouch(e, deferredFingers);
    case InputEventType::GamepadConnect:
    case InputEventType::GamepadDisconnect:
    case InputEventType::GamepadControl:
      return Gamepad::Apply(e);
  }
}

void BuildTouches() {
  auto& s = State();
  s.touches.clear();
  for (auto& f : s.fingers) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.tapCount = f.tapCount;
    t.deltaTime = s.time - f.lastChange;
    // Began wins over movement: a finger that lands and moves in the same frame reports its latest
    // position with no delta, and BeginFrame then takes that position as the next frame's start.
    if (f.began) {
      t.phase = TouchPhase::Began;
      t.deltaTime = 0.0f;
    } else {
      t.deltaPosition = f.position - f.frameStart;
      if (f.canceled) {
        t.phase = TouchPhase::Canceled;
      } else if (f.ended) {
        t.phase = TouchPhase::Ended;
      } else if (!SamePosition(f.position, f.frameStart)) {
        t.phase = TouchPhase::Moved;
      } else {
        t.phase = TouchPhase::Stationary;
      }
      // Updated after deltaTime was taken. A finger that moves at 2.0 s, rests at 2.1 and moves at
      // 2.2 reports 0.1 and then 0.2.
      if (t.phase != TouchPhase::Stationary) f.lastChange = s.time;
    }
    s.touches.push_back(t);
  }
}

// No range check, unlike KeyAt, so pass only real key codes.
bool Held(KeyCode key) { return State().keys[static_cast<size_t>(key)].held; }

float KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) {
  // Opposite keys cancel: Left and Right together give 0, and holding both Right and D still gives
  // 1.
  return (Held(plus) || Held(plusAlt) ? 1.0f : 0.0f) - (Held(minus) || Held(minusAlt) ? 1.0f : 0.0f);
}

// The min and max stop the value at the target instead of stepping past it; step must not be
// negative.
float MoveTowards(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

float Smooth(float value, float raw, float dt) {
  if (raw == 0.0f) return MoveTowards(value, 0.0f, kAxisGravity * dt);
  if (value * raw < 0.0f) value = 0.0f;  // reversing snaps through zero
  return MoveTowards(value, raw, kAxisSensitivity * dt);
}

float RawHorizontal() { return KeyAxis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A); }
float RawVertical() { return KeyAxis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S); }

/// Reads an axis; false when the name is unknown.
bool ReadAxis(std::string_view name, bool raw, float& out) {
  // The raw flag matters just for the two key axes; the mouse and wheel axes are this frame's
  // movement either way, so 20 pixels of mouse travel read as 2.
  const auto& s = State();
  if (name == "Horizontal") {
    out = raw ? RawHorizontal() : s.horizontal;
  } else if (name == "Vertical") {
    out = raw ? RawVertical() : s.vertical;
  } else if (name == "Mouse X") {
    out = s.mouseDelta.x * kMouseAxisScale;
  } else if (name == "Mouse Y") {
    out = s.mouseDelta.y * kMouseAxisScale;
  } else if (name == "Mouse ScrollWheel") {
    out = s.scroll.y;
  } else {
    return false;
  }
  return true;
}

float Axis(std::string_view name, bool raw) {
  float value = 0.0f;
  if (!ReadAxis(name, raw, value)) {
    ReportOnce("axis:" + std::string(name), fmt::format("unknown input axis '{}'", name));
    return 0.0f;
  }
  // Checked after the name lookup, so an unknown name is logged even while input is suppressed.
  return State().suppressed ? 0.0f : value;
}

const KeyState* Key(KeyCode key) {
  // Null reads as released in IsHeld, IsDown and IsUp, so this one test silences key and mouse
  // button queries.
  if (State().suppressed) return nullptr;
  return KeyAt(key);
}

const KeyState* Key(std::string_view name) {
  const auto key = KeyCodeFromName(name);
  if (!key) {
    ReportOnce("key:" + std::string(name), fmt::format("unknown key name '{}'", name));
    return nullptr;
  }
  return Key(*key);
}

// Counting down as held lets a key pressed and released within one frame read as held for that
// frame.
bool IsHeld(const KeyState* k) { return k != nullptr && (k->held || k->down); }
bool IsDown(const KeyState* k) { return k != nullptr && k->down; }
bool IsUp(const KeyState* k) { return k != nullptr && k->up; }

const KeyState* MouseButton(int button) {
  if (button < 0 || button >= kMouseButtonCount) return nullptr;
  return Key(MouseKey(button));
}

}  // namespace

// ---- Input ----

bool Input::GetKey(KeyCode key) { return IsHeld(Key(key)); }
bool Input::GetKeyDown(KeyCode key) { return IsDown(Key(key)); }
bool Input::GetKeyUp(KeyCode key) { return IsUp(Key(key)); }
bool Input::GetKey(std::string_view name) { return IsHeld(Key(name)); }
bool Input::GetKeyDown(std::string_view name) { return IsDown(Key(name)); }
bool Input::GetKeyUp(std::string_view name) { return IsUp(Key(name)); }

bool Input::anyKey() {
  if (State().suppressed) return false;
  const auto& keys = State().keys;
  // Mouse buttons live in the same table as the keys, so this scan covers them, including Mouse0
  // pressed by a finger.
  return std::any_of(keys.begin() + 1, keys.end(), [](const KeyState& k) { return k.held || k.down; });
}

bool Input::anyKeyDown() {
  if (State().suppressed) return false;
  const auto& keys = State().keys;
  return std::any_of(keys.begin() + 1, keys.end(), [](const KeyState& k) { return k.down; });
}

bool Input::GetMouseButton(int button) { return IsHeld(MouseButton(button)); }
bool Input::GetMouseButtonDown(int button) { return IsDown(MouseButton(button)); }
bool Input::GetMouseButtonUp(int button) { return IsUp(MouseButton(button)); }

Vector3 Input::mousePosition() { return Vector3(State().mouse.x, State().mouse.y, 0.0f); }
Vector2 Input::mouseScrollDelta() { return State().suppressed ? Vector2() : State().scroll; }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& touches = State().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    // The index is part of the key, so each bad index is logged once, with the touch count at that
    // moment.
    ReportOnce("touch:" + std::to_string(index),
               fmt::format("Input::GetTouch({}) out of range: {} touches", index, touches.size()));
    Touch none;
    none.phase = TouchPhase::Canceled;  // never a phantom press
    none.tapCount = 0;
    return none;
  }
  return touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return State().touches; }

bool Input::simulateMouseWithTouches() { return State().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { State().simulateMouse = on; }
bool Input::multiTouchEnabled() { return State().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) { State().multiTouch = on; }
bool Input::touchSupported() { return State().touchSupported; }
void Input::SetTouchSupported(bool supported) { State().touchSupported = supported; }

float Input::GetAxis(std::string_view name) { return Axis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return Axis(name, true); }

// The two resets differ in reach: suppressed hides input until the next BeginFrame, while the
// zeroed axes have to build up again from 0. The key table is untouched, so a key still down reads
// as held next frame without a new down.
void Input::ResetInputAxes() {
  auto& s = State();
  s.horizontal = 0.0f;
  s.vertical = 0.0f;
  s.suppressed = true;
}

// ---- InputSystem ----

void InputSystem::BeginFrame(int frame, float unscaledDeltaTime) {
  auto& s = State();
  s.frame = frame;
  s.time += unscaledDeltaTime;
  s.suppressed = false;
  // Clears only the one-frame flags; held lasts until a release arrives.
  for (auto& k : s.keys) k.down = k.up = false;
  s.mouseDelta = Vector2();
  s.scroll = Vector2();

  // Ended and cancelled fingers were reported in the last frame's touches and go now, before
  // events are applied, which frees their ids for a waiting begin.
  std::erase_if(s.fingers, [](const Finger& f) { return !f.active(); });
  for (auto& f : s.fingers) {
    f.frameStart = f.position;
    f.began = false;
  }

  s.events.clear();
  // Puts the held-back events first and leaves deferred empty for this frame. Poll gets a vector
  // that may already hold them, so a source must append and not clear it.
  std::swap(s.events, s.deferred);
  if (s.source) s.source->Poll(frame, s.events);
  std::vector<int> deferredFingers;
  // Handlers add to s.deferred and not to s.events, so the loop's iterators stay valid.
  for (const auto& e : s.events) Apply(e, deferredFingers);

  // Touches and axes are worked out after the last event, so a key pressed this frame already
  // counts: with a step of 0.02 s the axis reads 0.06 at once.
  BuildTouches();
  s.horizontal = Smooth(s.horizontal, RawHorizontal(), unscaledDeltaTime);
  s.vertical = Smooth(s.vertical, RawVertical(), unscaledDeltaTime);
}

void InputSystem::SetSource(std::shared_ptr<InputSource> source) { State().source = std::move(source); }
std::shared_ptr<InputSource> InputSystem::source() { return State().source; }
int InputSystem::frame() { return State().frame; }
// Drops the source and the touch settings along with the state, so SetSource has to be called
// again before BeginFrame can poll anything.
void InputSystem::Reset() {
  State() = InputState{};
  Gamepad::ResetAll();
  OnScreenControls::ResetAll();
}

}  // namespace engine
