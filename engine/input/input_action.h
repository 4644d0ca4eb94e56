#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace engine {

class InputAction;

/// How an action turns control values into callbacks.
enum class InputActionType {
  /// Starts and performs when pressed past the press point, cancels on release.
  Button,
  /// Starts when actuated, performs whenever the value changes, cancels when it returns to zero.
  Value,
  /// Performs on every change of value, zero included; never starts or cancels.
  PassThrough,
};

/// Where an action stands.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

/// One source of values for an action: a control path, or a "2DVector" composite of four paths.
struct InputBinding {
  /// "<Gamepad>/leftStick", "<Keyboard>/space", "<Mouse>/delta", "<Touchscreen>/primaryTouch/delta", "<OnScreen>/stick".
  /// Empty for a composite.
  std::string path;
  /// "2DVector" or empty.
  std::string composite;
  /// Parts of a composite by name ("up", "down", "left", "right").
  std::map<std::string, std::string, std::less<>> parts;
};

/// What a callback receives.
struct InputActionCallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  /// The action's value when the callback fires.
  template <class T>
  T ReadValue() const;

  Vector2 value;
  bool vector = false;
};

/// A named input action fed by bindings; updated once a frame after the input poll while enabled.
class InputAction {
 public:
  using CallbackContext = InputActionCallbackContext;
  /// Fraction of full actuation from which a control counts as pressed.
  static constexpr float kPressPoint = 0.5f;

  explicit InputAction(std::string name, InputActionType type = InputActionType::Value);
  ~InputAction();
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  InputActionType type() const { return type_; }
  InputActionPhase phase() const { return phase_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }

  /// Adds a control path binding; returns this for chaining.
  InputAction& AddBinding(std::string path);
  /// Adds a composite ("2DVector" with parts "up", "down", "left", "right").
  InputAction& AddCompositeBinding(std::string composite, std::map<std::string, std::string, std::less<>> parts);
  /// Whether a path names a control this layer can read.
  static bool IsKnownPath(std::string_view path);

  /// Starts updating; in a world this joins the frame at the input poll (order kUpdateOrder).
  void Enable();
  /// Stops updating; an action in progress is canceled first.
  void Disable();
  bool enabled() const { return phase_ != InputActionPhase::Disabled; }

  /// Current value: float (a vector's length), Vector2, or bool (pressed).
  template <class T>
  T ReadValue() const;
  /// Whether the value is past the press point now.
  bool IsPressed() const { return pressed_; }
  /// Whether it went past the press point in the last update.
  bool WasPressedThisFrame() const { return pressedThisFrame_; }
  /// Whether it dropped below the press point in the last update.
  bool WasReleasedThisFrame() const { return releasedThisFrame_; }

  Event<const CallbackContext&> started;
  Event<const CallbackContext&> performed;
  Event<const CallbackContext&> canceled;

  /// Reads the bindings and fires callbacks; the frame hook calls it.
  void Update();
  /// Updates every enabled action, in the order they were enabled.
  static void UpdateAll();
  /// Position in the input-poll phase: after the UI event system (50), so on-screen widgets are current.
  static constexpr int kUpdateOrder = 60;

 private:
  void Fire(const Event<const CallbackContext&>& event, InputActionPhase phase);

  std::string name_;
  InputActionType type_;
  std::vector<InputBinding> bindings_;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vector2 value_;
  bool vector_ = false;  // last value came from a two-axis control
  bool pressed_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
};

template <>
float InputActionCallbackContext::ReadValue<float>() const;
template <>
Vector2 InputActionCallbackContext::ReadValue<Vector2>() const;
template <>
bool InputActionCallbackContext::ReadValue<bool>() const;
template <>
float InputAction::ReadValue<float>() const;
template <>
Vector2 InputAction::ReadValue<Vector2>() const;
template <>
bool InputAction::ReadValue<bool>() const;

/// A named group of actions, enabled and disabled together.
class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  /// Adds an action; the map owns it.
  InputAction* AddAction(std::string name, InputActionType type = InputActionType::Value);
  /// The action with this name, or null.
  InputAction* FindAction(std::string_view name) const;
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

  void Enable();
  void Disable();
  /// Whether every action is enabled (false for an empty map).
  bool enabled() const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

/// A set of action maps, usually read from JSON:
///   { "name": "Controls", "maps": [ { "name": "Player", "actions": [
///     { "name": "Move", "type": "Value", "bindings": [ "<Gamepad>/leftStick",
///       { "composite": "2DVector", "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d" } ] } ] } ] }
class InputActionSet {
 public:
  std::string name;

  /// Adds a map; the asset owns it.
  InputActionMap* AddActionMap(std::string mapName);
  /// The map with this name, or null.
  InputActionMap* FindActionMap(std::string_view mapName) const;
  /// An action by "map/action" or, searching every map, by "action"; null if none.
  InputAction* FindAction(std::string_view nameOrPath) const;
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

  void Enable();
  void Disable();

  /// Reads asset text; sourceName names it in log lines. Null (and an error logged) when the text is
  /// malformed; a bad action or binding is logged and skipped.
  static std::shared_ptr<InputActionSet> Parse(std::string_view jsonText, std::string_view sourceName);
  /// Reads an asset file; null (and an error naming the file) if it can't be read or parsed.
  static std::shared_ptr<InputActionSet> LoadFile(const std::string& path);

 private:
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine
