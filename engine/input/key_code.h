#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// Keyboard keys and mouse buttons.
enum class KeyCode {
  None,
  Backspace,
  Tab,
  Return,
  Escape,
  Space,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  UpArrow,
  DownArrow,
  RightArrow,
  LeftArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0,
  Mouse1,
  Mouse2,
};

/// Number of KeyCode values, for tables indexed by key.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Mouse2) + 1;

/// The key's input name: lower case, as typed in session files ("escape", "a", "1", "up", "left shift").
std::string_view KeyCodeName(KeyCode key);

/// Finds a key by input name or enum name ("left shift", "LeftShift"), ignoring case; nullopt if none.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace engine
