/*
 * Turns raw input state into named actions that hold a value and fire started, performed and
 * canceled callbacks. Enabling an action puts it in a process-wide list and asks the current world
 * for a module whose input-poll hook runs UpdateAll. That pass samples the mouse first, then has
 * the listed actions read their bindings through ReadPath, keep the strongest reading and fire
 * callbacks according to their type. Callbacks may enable or disable actions during the pass, so
 * phase and list membership are rechecked along the way. The rest builds maps and sets of actions
 * from JSON, logging and dropping unusable entries.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_controls.h"
#include "engine/json/json.h"

namespace engine {
namespace {

/// A control's reading: its value, and whether it is a two-axis control.
struct Reading {
  // A one-axis reading keeps its value in x and leaves y at zero.
  Vector2 value;
  bool vector = false;
  // The sign is dropped for one-axis readings, so -0.8 counts as stronger than 0.5 when bindings
  // compete.
  float magnitude() const { return vector ? value.magnitude() : std::abs(value.x); }
};

// Holds non-owning pointers in the order the actions were enabled. Disable and the destructor take
// an action out, so no entry outlives its action.
std::vector<InputAction*>& EnabledActions() {
  static std::vector<InputAction*> actions;
  return actions;
}

/// Mouse movement between consecutive input frames, tracked here because Input reports it only scaled.
struct MouseTracker {
  // Starting at -2 means a first update at frame 0 does not count as consecutive and yields no
  // movement.
  int frame = -2;
  Vector3 last;
  Vector2 delta;
  void Update() {
    const int now = InputSystem::frame();
    // A second update within the same frame keeps the delta already worked out instead of
    // overwriting it with zero.
    if (now == frame) return;
    const Vector3 p = Input::mousePosition();
    // Movement counts only across adjacent frames. If the last sample was at frame 10 and this is
    // frame 12, the delta is zero, so a gap in updates causes no jump.
    delta = now == frame + 1 ? Vector2(p.x - last.x, p.y - last.y) : Vector2();
    last = p;
    frame = now;
  }
};

// Declared ahead because ReadPath needs the tracker, while the definition needs InputActionModule,
// which comes later.
MouseTracker& Mouse();

/// Splits "<Device>/rest" into its parts; false when the path has no device.
bool SplitPath(std::string_view path, std::string_view& device, std::string_view& control) {
  // For "<Mouse>/delta" the ">/" is found at index 6, so device is "Mouse" and control is "delta".
  // Later slashes stay in the control, as in "primaryTouch/press". Both outputs are views into
  // path and share its lifetime.
  if (!path.starts_with('<')) return false;
  const auto close = path.find(">/");
  if (close == std::string_view::npos) return false;
  device = path.substr(1, close - 1);
  control = path.substr(close + 2);
  return !control.empty();
}

const Touch* PrimaryTouch() {
  const auto& touches = Input::touches();
  return touches.empty() ? nullptr : &touches.front();
}

Reading Scalar(bool on) { return Reading{Vector2(on ? 1.0f : 0.0f, 0.0f), false}; }
Reading Vector(Vector2 v) { return Reading{v, true}; }

/// Reads a control path; nullopt when the path names no control.
std::optional<Reading> ReadPath(std::string_view path) {
  std::string_view device, control;
  if (!SplitPath(path, device, control)) return std::nullopt;
  if (device == "Gamepad") {
    const auto c = GamepadControlFromName(control);
    if (!c) return std::nullopt;
    const Gamepad* pad = Gamepad::current();
    // With no pad connected the reading is zero but keeps the control's shape. The path still
    // counts as known, so an asset parses the same whether or not a pad is present.
    if (pad == nullptr) return Reading{Vector2(), IsGamepadVectorControl(*c)};
    if (IsGamepadVectorControl(*c)) return Vector(pad->ReadValue<Vector2>(*c));
    return Reading{Vector2(pad->ReadValue<float>(*c), 0.0f), false};
  }
  if (device == "Keyboard") {
    const auto key = KeyCodeFromName(control);
    // KeyCodeFromName accepts "none" as a real entry, so it has to be rejected here separately.
    if (!key || *key == KeyCode::None) return std::nullopt;
    return Scalar(Input::GetKey(*key));
  }
  if (device == "Mouse") {
    if (control == "delta") return Vector(Mouse().delta);
    if (control == "position") return Vector(Vector2(Input::mousePosition().x, Input::mousePosition().y));
    if (control == "scroll") return Vector(Input::mouseScrollDelta());
    if (control == "leftButton") return Scalar(Input::GetMouseButton(0));
    if (control == "rightButton") return Scalar(Input::GetMouseButton(1));
    if (control == "middleButton") return Scalar(Input::GetMouseButton(2));
    return std::nullopt;
  }
  if (device == "Touchscreen") {
    const Touch* t = PrimaryTouch();
    // Without a touch these controls read as zero rather than nullopt, because nullopt would mark
    // the path itself as unknown.
    if (control == "primaryTouch/delta") return Vector(t ? t->deltaPosition : Vector2());
    if (control == "primaryTouch/position") return Vector(t ? t->position : Vector2());
    if (control == "primaryTouch/press")
      return Scalar(t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled);
    return std::nullopt;
  }
  // Any non-empty name is accepted, since a widget may not have written its control yet; until
  // then it reads as zero. The result is two-axis even for a button.
  if (device == "OnScreen") return Vector(OnScreenControls::Read(control));
  return std::nullopt;
}

constexpr std::array<std::string_view, 4> kVectorParts{"up", "down", "left", "right"};

// A path that names no control reads as a one-axis zero here, so a bad binding stays silent at run
// time. The JSON reader therefore checks paths before adding them.
Reading ReadBinding(const InputBinding& b) {
  if (b.composite.empty()) return ReadPath(b.path).value_or(Reading{});
  // A part that is absent contributes 0. One that is present contributes its magnitude, so a
  // two-axis control used as a part counts by its length.
  const auto part = [&](std::string_view name) {
    const auto it = b.parts.find(name);
    return it == b.parts.end() ? 0.0f : ReadPath(it->second).value_or(Reading{}).magnitude();
  };
  // Opposite parts cancel: left and right held together give x = 0. Right and up held together
  // give (1, 1), of length about 1.41, which is then scaled to about (0.71, 0.71).
  Vector2 v(part("right") - part("left"), part("up") - part("down"));
  if (v.magnitude() > 1.0f) v = v.normalized();  // diagonals are as long as straight moves
  return Vector(v);
}

/// The world module that updates enabled actions at the input poll.
class InputActionModule : public WorldModule {
 public:
  explicit InputActionModule(World& world) : world_(world) {
    // The hook goes through the static UpdateAll and captures nothing; its lifetime is tied to
    // this module, whose destructor removes it.
    hook_ = world.AddHook(FramePhase::InputPoll, [] { InputAction::UpdateAll(); }, InputAction::kUpdateOrder);
  }
  ~InputActionModule() override { world_.RemoveHook(hook_); }

  /// Kept per world so a new world starts with no stale pointer position.
  MouseTracker mouse;

 private:
  World& world_;
  int hook_ = 0;
};

MouseTracker& Mouse() {
  // Serves as the tracker when there is no current world or the world has no action module, so
  // UpdateAll also works without either.
  static MouseTracker outsideWorlds;
  World* world = World::CurrentOrNull();
  InputActionModule* module = world ? world->FindModule<InputActionModule>() : nullptr;
  return module ? module->mouse : outsideWorlds;
}

// Converts a stored value to the type the caller asks for. A two-axis value read as float gives
// its length, so (-0.6, 0) reads as 0.6, while a one-axis value keeps its sign.
template <class T>
T ValueAs(Vector2 value, bool vector) {
  if constexpr (std::is_same_v<T, Vector2>) {
    return value;
  } else {
    const float m = vector ? value.magnitude() : value.x;
    if constexpr (std::is_same_v<T, bool>) {
      // The absolute value lets a one-axis control pushed to -0.7 count as pressed; exactly 0.5
      // counts too.
      return std::abs(m) >= InputAction::kPressPoint;
    } else {
      return m;
    }
  }
}

}  // namespace

template <>
float InputActionCallbackContext::ReadValue<float>() const {
  return ValueAs<float>(value, vector);
}
template <>
Vector2 InputActionCallbackContext::ReadValue<Vector2>() const {
  return ValueAs<Vector2>(value, vector);
}
template <>
bool InputActionCallbackContext::ReadValue<bool>() const {
  return ValueAs<bool>(value, vector);
}
template <>
float InputAction::ReadValue<float>() const {
  return ValueAs<float>(value_, vector_);
}
template <>
Vector2 InputAction::ReadValue<Vector2>() const {
  return ValueAs<Vector2>(value_, vector_);
}
template <>
bool InputAction::ReadValue<bool>() const {
  return ValueAs<bool>(value_, vector_);
}

// ---- InputAction ----

InputAction::InputAction(std::string name, InputActionType type) : name_(std::move(name)), type_(type) {}

// Leaves the list without firing canceled, unlike Disable. UpdateAll relies on this removal to
// skip actions destroyed during its pass.
InputAction::~InputAction() { std::erase(EnabledActions(), this); }

InputAction& InputAction::AddBinding(std::string path) {
  InputBinding b;
  b.path = std::move(path);
  bindings_.push_back(std::move(b));
  return *this;
}

InputAction& InputAction::AddCompositeBinding(std::string composite,
                                              std::map<std::string, std::string, std::less<>> parts) {
  InputBinding b;
  b.composite = std::move(composite);
  b.parts = std::move(parts);
  bindings_.push_back(std::move(b));
  return *this;
}

// Performs an actual read and discards the value, so the accepted paths are exactly the ones
// ReadPath can serve.
bool InputAction::IsKnownPath(std::string_view path) { return ReadPath(path).has_value(); }

void InputAction::Enable() {
  // This guard also keeps an action from being listed twice, which would update it twice per pass.
  if (enabled()) return;
  // The stored value and pressed state are zero at this point, so a control already held down
  // registers as a new press or actuation at the next update.
  phase_ = InputActionPhase::Waiting;
  EnabledActions().push_back(this);
  // Asking for the module is what ties updates to the frame. With no current world the action is
  // still listed, but nothing here schedules UpdateAll.
  if (World* world = World::CurrentOrNull()) world->Module<InputActionModule>();
}

void InputAction::Disable() {
  if (!enabled()) return;
  std::erase(EnabledActions(), this);
  // Captured before the state is cleared, because it decides whether listeners that saw a start
  // are also owed a cancel.
  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  // Cleared before firing, so the canceled callback reads a zero value and unpressed state.
  value_ = Vector2();
  pressed_ = pressedThisFrame_ = releasedThisFrame_ = false;
  if (inProgress) Fire(canceled, InputActionPhase::Canceled);
  // Set last because Fire leaves the phase at Canceled, which enabled() still reports as enabled.
  phase_ = InputActionPhase::Disabled;
}

// Sets the phase before invoking, so listeners querying the action see the same phase as in the
// context. The context carries its own copy of the value, which stays fixed even if a callback
// disables the action.
void InputAction::Fire(const Event<const CallbackContext&>& event, InputActionPhase phase) {
  phase_ = phase;
  CallbackContext context;
  context.action = this;
  context.phase = phase;
  context.value = value_;
  context.vector = vector_;
  event.Invoke(context);
}

void InputAction::Update() {
  if (!enabled()) return;
  Reading best;
  bool first = true;
  for (const auto& b : bindings_) {
    const Reading r = ReadBinding(b);
    // The first binding is taken even when idle, so its shape decides vector_ while nothing is
    // actuated. The strict comparison lets the earlier binding win ties: a stick at length 0.5
    // loses to a key at 1.0, but at full 1.0 it wins if listed first.
    if (first || r.magnitude() > best.magnitude()) best = r;
    first = false;
  }
  const Vector2 previous = value_;
  value_ = best.value;
  vector_ = best.vector;
  const bool wasPressed = pressed_;
  pressed_ = best.magnitude() >= kPressPoint;
  // Both edges come from comparing with the last update. Readings of 0.4, 0.6 and 0.3 set the
  // pressed flag on the second update and the released flag on the third.
  pressedThisFrame_ = pressed_ && !wasPressed;
  releasedThisFrame_ = !pressed_ && wasPressed;

  // A callback may disable the action; stop as soon as it does.
  const auto live = [this] { return enabled(); };
  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  switch (type_) {
    case InputActionType::Button:
      if (pressedThisFrame_) {
        Fire(started, InputActionPhase::Started);
        // If the started callback disabled the action, Disable has already fired canceled. Firing
        // again would set the phase to Performed and make an unlisted action look enabled.
        if (live()) Fire(performed, InputActionPhase::Performed);
      } else if (releasedThisFrame_ && inProgress) {
        Fire(canceled, InputActionPhase::Canceled);
        if (live()) phase_ = InputActionPhase::Waiting;
      }
      return;
    case InputActionType::Value: {
      // Any non-zero reading starts a Value action; the press point plays no part. Moving from 0
      // to 0.1 fires started and performed, holding 0.1 fires nothing, and returning to 0 fires
      // canceled.
      const bool actuated = best.magnitude() > 0.0f;
      if (actuated && !inProgress) {
        Fire(started, InputActionPhase::Started);
        if (live()) Fire(performed, InputActionPhase::Performed);
      } else if (actuated && value_ != previous) {
        Fire(performed, InputActionPhase::Performed);
      } else if (!actuated && inProgress) {
        Fire(canceled, InputActionPhase::Canceled);
        if (live()) phase_ = InputActionPhase::Waiting;
      }
      return;
    }
    case InputActionType::PassThrough:
      // The stored value begins at zero, so an idle control fires nothing on its first update.
      if (value_ != previous) Fire(performed, InputActionPhase::Performed);
      return;
  }
}

void InputAction::UpdateAll() {
  // Must come before the actions update, because "<Mouse>/delta" bindings read the tracker's
  // result.
  Mouse().Update();
  // Callbacks can change the list while it is being walked, so the loop runs over a copy. An
  // action newly enabled during the pass waits for the next one.
  const std::vector<InputAction*> snapshot = EnabledActions();
  for (InputAction* action : snapshot) {
    const auto& live = EnabledActions();
    // Compares addresses only, so a snapshot pointer to an action destroyed earlier in the pass is
    // never dereferenced.
    if (std::find(live.begin(), live.end(), action) != live.end()) action->Update();
  }
}

// ---- InputActionMap ----

InputAction* InputActionMap::AddAction(std::string actionName, InputActionType type) {
  // Each action is held through its own unique_ptr, so returned pointers stay valid as the vector
  // grows. Names are not checked for duplicates; FindAction returns the first match.
  actions_.push_back(std::make_unique<InputAction>(std::move(actionName), type));
  return actions_.back().get();
}

InputAction* InputActionMap::FindAction(std::string_view actionName) const {
  for (const auto& a : actions_) {
    if (a->name() == actionName) return a.get();
  }
  return nullptr;
}

void InputActionMap::Enable() {
  for (const auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
  for (const auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
  // The empty test is needed because all_of is true for an empty range.
  return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

// ---- InputActionSet ----

InputActionMap* InputActionSet::AddActionMap(std::string mapName) {
  maps_.push_back(std::make_unique<InputActionMap>(std::move(mapName)));
  return maps_.back().get();
}

InputActionMap* InputActionSet::FindActionMap(std::string_view mapName) const {
  for (const auto& m : maps_) {
    if (m->name() == mapName) return m.get();
  }
  return nullptr;
}

InputAction* InputActionSet::FindAction(std::string_view nameOrPath) const {
  // Splits at the first slash: "Player/Move" looks for "Move" in map "Player" and does not fall
  // back to other maps. A bare "Move" returns the first match in the order maps were added.
  const auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const InputActionMap* map = FindActionMap(nameOrPath.substr(0, slash));
    return map ? map->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
  }
  for (const auto& m : maps_) {
    if (InputAction* a = m->FindAction(nameOrPath)) return a;
  }
  return nullptr;
}

void InputActionSet::Enable() {
  for (const auto& m : maps_) m->Enable();
}

void InputActionSet::Disable() {
  for (const auto& m : maps_) m->Disable();
}

namespace {

std::optional<InputActionType> TypeFromName(std::string_view name) {
  if (name == "Button") return InputActionType::Button;
  if (name == "Value") return InputActionType::Value;
  if (name == "PassThrough") return InputActionType::PassThrough;
  return std::nullopt;
}

/// Adds one binding from JSON; false (and an error) when it is unusable.
bool ReadBindingJson(const Json& item, InputAction& action, std::string_view where) {
  if (item.is_string()) {
    const auto path = item.get<std::string>();
    if (!InputAction::IsKnownPath(path)) {
      Log::Error("{}: unknown control path '{}'; binding skipped", where, path);
      return false;
    }
    action.AddBinding(path);
    return true;
  }
  if (!item.is_object() || !item.contains("composite") || !item["composite"].is_string()) {
    Log::Error("{}: a binding must be a path or an object with 'composite'; skipped", where);
    return false;
  }
  const auto composite = item["composite"].get<std::string>();
  if (composite != "2DVector") {
    Log::Error("{}: unknown composite '{}'; binding skipped", where, composite);
    return false;
  }
  std::map<std::string, std::string, std::less<>> parts;
  for (const auto& [key, value] : item.items()) {
    if (key == "composite") continue;
    // One bad part rejects the whole composite, so a direction is not lost unnoticed. Leaving a
    // part out is allowed, and that direction then reads as zero.
    if (std::find(kVectorParts.begin(), kVectorParts.end(), key) == kVectorParts.end() || !value.is_string() ||
        !InputAction::IsKnownPath(value.get<std::string>())) {
      Log::Error("{}: bad composite part '{}'; binding skipped", where, key);
      return false;
    }
    parts.emplace(key, value.get<std::string>());
  }
  action.AddCompositeBinding(composite, std::move(parts));
  return true;
}

void ReadActionJson(const Json& item, InputActionMap& map, std::string_view where) {
  if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
    Log::Error("{}: an action needs a 'name'; skipped", where);
    return;
  }
  const auto actionName = item["name"].get<std::string>();
  const std::string at = fmt::format("{}: action '{}'", where, actionName);
  auto type = InputActionType::Value;
  // A missing type means Value, but one that is present and unusable skips the action before
  // anything is added to the map.
  if (auto it = item.find("type"); it != item.end()) {
    const auto t = it->is_string() ? TypeFromName(it->get<std::string>()) : std::nullopt;
    if (!t) {
      Log::Error("{}: unknown type {}; skipped", at, it->dump());
      return;
    }
    type = *t;
  }
  InputAction* action = map.AddAction(actionName, type);
  if (auto it = item.find("bindings"); it != item.end()) {
    // The action has already been added by now, so it stays in the map without bindings.
    if (!it->is_array()) {
      Log::Error("{}: 'bindings' must be an array", at);
      return;
    }
    // The result is ignored on purpose: a rejected binding has logged its error, and the others
    // are still added.
    for (const auto& b : *it) ReadBindingJson(b, *action, at);
  }
}

void ReadMapsJson(const Json& root, InputActionSet& asset, std::string_view sourceName) {
  if (auto it = root.find("name"); it != root.end() && it->is_string()) asset.name = it->get<std::string>();
  // Relies on Parse having checked that "maps" exists and is an array.
  for (const auto& m : root["maps"]) {
    if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) {
      Log::Error("{}: an action map needs a 'name'; skipped", sourceName);
      continue;
    }
    InputActionMap* map = asset.AddActionMap(m["name"].get<std::string>());
    const auto actions = m.find("actions");
    // A map without "actions" is kept, empty.
    if (actions == m.end()) continue;
    if (!actions->is_array()) {
      Log::Error("{}: map '{}': 'actions' must be an array", sourceName, map->name());
      continue;
    }
    const std::string where = fmt::format("{}: map '{}'", sourceName, map->name());
    for (const auto& a : *actions) ReadActionJson(a, *map, where);
  }
}

}  // namespace

std::shared_ptr<InputActionSet> InputActionSet::Parse(std::string_view jsonText, std::string_view sourceName) {
  Json root;
  if (std::string why; !ParseJson(jsonText, root, why)) {
    Log::Error("{}: malformed JSON: {}", sourceName, why);
    return nullptr;
  }
  auto asset = std::make_shared<InputActionSet>();
  JsonError error;
  const bool ok = InterpretJson(root, sourceName, [&](const Json& doc, std::string& why) {
    // Only a wrong top-level shape fails the whole asset; problems further down are logged and
    // skipped by the readers. The comma expression stores the reason in why, then returns false.
    if (!doc.is_object() || !doc.contains("maps") || !doc["maps"].is_array())
      return why = "an input action asset must be an object with a 'maps' array", false;
    ReadMapsJson(doc, *asset, sourceName);
    return true;
  }, error);
  if (!ok) {
    Log::Error("{}", error.Message());
    return nullptr;
  }
  return asset;
}

std::shared_ptr<InputActionSet> InputActionSet::LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Error("{}: can't open input action asset", path);
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // The path doubles as the source name, so parse errors name the file.
  return Parse(text.str(), path);
}

}  // namespace engine
