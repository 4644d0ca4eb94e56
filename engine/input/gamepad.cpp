/*
 * Keeps the connected pads and the latest value of their controls, and answers reads by enum or by
 * name. Values enter through Apply, which limits them to their range before storing, so the
 * ReadValue specialisations do no range checks of their own. A read by name is parsed into a
 * control and an optional component on each call, then goes to the enum overload or to Raw. The
 * pads sit in one function-local static with no locking, so events and reads have to be serialised
 * by the caller.
 */
#include "engine/input/gamepad.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// Order must match GamepadControl: the enum value is the index here, and GamepadControlFromName
// casts the found position back to the enum.
constexpr std::array<std::string_view, kGamepadControlCount> kNames{
    "leftStick",    "rightStick",    "dpad",        "buttonSouth",  "buttonEast", "buttonWest", "buttonNorth",
    "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "start",      "select",
};

// The list holds raw pointers to the objects in owned, and current is null or one of them, so a
// change to one member has to be carried through to the others.
struct Pads {
  std::vector<std::unique_ptr<Gamepad>> owned;
  std::vector<Gamepad*> list;
  Gamepad* current = nullptr;
  std::set<std::string, std::less<>> reported;
};

Pads& State() {
  static Pads pads;
  return pads;
}

std::optional<GamepadControlPath> Lookup(std::string_view name) {
  const auto path = GamepadControlPathFromName(name);
  // insert().second is true only the first time, so a bad name read every frame logs one line
  // until ResetAll empties the set.
  if (!path && State().reported.insert(std::string(name)).second)
    Log::Error("unknown gamepad control '{}'", name);
  return path;
}

}  // namespace

std::string_view GamepadControlName(GamepadControl control) { return kNames[static_cast<size_t>(control)]; }

std::optional<GamepadControl> GamepadControlFromName(std::string_view name) {
  const auto it = std::find(kNames.begin(), kNames.end(), name);
  if (it == kNames.end()) return std::nullopt;
  return static_cast<GamepadControl>(it - kNames.begin());
}

std::optional<GamepadControlPath> GamepadControlPathFromName(std::string_view name) {
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    const auto control = GamepadControlFromName(name);
    if (!control) return std::nullopt;
    return GamepadControlPath{*control, -1};
  }
  const auto control = GamepadControlFromName(name.substr(0, slash));
  const std::string_view axis = name.substr(slash + 1);
  // "leftStick/y" gives {LeftStick, 1}. "buttonSouth/x", "leftStick/" and "leftStick/x/y" fail,
  // the last because its axis part is "x/y".
  if (!control || !IsGamepadVectorControl(*control) || (axis != "x" && axis != "y")) return std::nullopt;
  return GamepadControlPath{*control, axis == "x" ? 0 : 1};
}

bool IsGamepadVectorControl(GamepadControl control) {
  return control == GamepadControl::LeftStick || control == GamepadControl::RightStick ||
         control == GamepadControl::Dpad;
}

const std::vector<Gamepad*>& Gamepad::all() { return State().list; }
Gamepad* Gamepad::current() { return State().current; }

Gamepad* Gamepad::Find(int id) {
  for (Gamepad* pad : State().list) {
    if (pad->id() == id) return pad;
  }
  return nullptr;
}

template <>
Vector2 Gamepad::ReadValue<Vector2>(GamepadControl control) const {
  return Raw(control);
}
template <>
float Gamepad::ReadValue<float>(GamepadControl control) const {
  const Vector2 v = Raw(control);
  // A stick at (0, -0.7) reads 0.7 here and so counts as pressed, while "leftStick/y" reads -0.7
  // and does not.
  return IsGamepadVectorControl(control) ? v.magnitude() : v.x;
}
template <>
bool Gamepad::ReadValue<bool>(GamepadControl control) const {
  return ReadValue<float>(control) >= kPressPoint;
}
Vector2 Gamepad::Raw(const GamepadControlPath& path) const {
  const Vector2 v = Raw(path.control);
  return path.component < 0 ? v : Vector2(path.component == 0 ? v.x : v.y, 0.0f);
}

template <>
float Gamepad::ReadValue<float>(std::string_view control) const {
  const auto c = Lookup(control);
  if (!c) return 0.0f;
  return c->component < 0 ? ReadValue<float>(c->control) : Raw(*c).x;
}
template <>
Vector2 Gamepad::ReadValue<Vector2>(std::string_view control) const {
  const auto c = Lookup(control);
  return c ? Raw(*c) : Vector2();
}
template <>
bool Gamepad::ReadValue<bool>(std::string_view control) const {
  const auto c = Lookup(control);
  if (!c) return false;
  return c->component < 0 ? ReadValue<bool>(c->control) : Raw(*c).x >= kPressPoint;
}

void Gamepad::SetMotorSpeeds(float lowFrequency, float highFrequency) {
  lowMotor_ = MathF::Clamp01(lowFrequency);
  highMotor_ = MathF::Clamp01(highFrequency);
}

void Gamepad::Apply(const InputEvent& event) {
  auto& s = State();
  Gamepad* pad = Find(event.pad);
  switch (event.type) {
    case InputEventType::GamepadConnect:
      if (pad != nullptr) return;
      // The constructor is private, which rules out make_unique. Separate heap objects keep their
      // address when the vectors grow.
      s.owned.push_back(std::unique_ptr<Gamepad>(new Gamepad(event.pad)));
      s.list.push_back(s.owned.back().get());
      s.current = s.owned.back().get();
      return;
    case InputEventType::GamepadDisconnect: {
      if (pad == nullptr) return;
      // Leave the list first, so that back() below is a remaining pad, and destroy the object
      // last. With pads 1, 2, 3 and 3 current, removing 3 makes 2 current.
      std::erase(s.list, pad);
      if (s.current == pad) s.current = s.list.empty() ? nullptr : s.list.back();
      std::erase_if(s.owned, [pad](const auto& p) { return p.get() == pad; });
      return;
    }
    case InputEventType::GamepadControl: {
      if (pad == nullptr) return;
      Vector2 v = event.value;
      if (IsGamepadVectorControl(event.control)) {
        // A diagonal (1, 1) becomes about (0.71, 0.71); shorter vectors keep their length.
        if (v.magnitude() > 1.0f) v = v.normalized();
      } else {
        v = Vector2(MathF::Clamp01(v.x), 0.0f);
      }
      pad->values_[static_cast<size_t>(event.control)] = v;
      s.current = pad;
      return;
    }
    default:
      return;
  }
}

// Destroys the pads, so pointers taken earlier from all(), current() or Find() dangle.
void Gamepad::ResetAll() { State() = Pads{}; }

}  // namespace engine
