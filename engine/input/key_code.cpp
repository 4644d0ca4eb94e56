/*
 * Maps key codes to names and back through one constant table. Looking up a name by code indexes
 * the table directly, which works only while rows follow the enum order, so a compile-time check
 * enforces that. Looking up a code by name scans the rows and accepts either spelling, ignoring
 * case.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

struct KeyEntry {
  KeyCode key;
  std::string_view name;        // input name
  std::string_view identifier;  // enum name
};

// Adding a key means adding its row at the position matching its enum value. Too many rows do not
// compile, and a missing row leaves a zeroed entry at the end that fails the order check below.
constexpr std::array<KeyEntry, kKeyCodeCount> kKeys{{
    {KeyCode::None, "none", "None"},
    {KeyCode::Backspace, "backspace", "Backspace"},
    {KeyCode::Tab, "tab", "Tab"},
    {KeyCode::Return, "return", "Return"},
    {KeyCode::Escape, "escape", "Escape"},
    {KeyCode::Space, "space", "Space"},
    {KeyCode::Alpha0, "0", "Alpha0"},
    {KeyCode::Alpha1, "1", "Alpha1"},
    {KeyCode::Alpha2, "2", "Alpha2"},
    {KeyCode::Alpha3, "3", "Alpha3"},
    {KeyCode::Alpha4, "4", "Alpha4"},
    {KeyCode::Alpha5, "5", "Alpha5"},
    {KeyCode::Alpha6, "6", "Alpha6"},
    {KeyCode::Alpha7, "7", "Alpha7"},
    {KeyCode::Alpha8, "8", "Alpha8"},
    {KeyCode::Alpha9, "9", "Alpha9"},
    {KeyCode::A, "a", "A"},
    {KeyCode::B, "b", "B"},
    {KeyCode::C, "c", "C"},
    {KeyCode::D, "d", "D"},
    {KeyCode::E, "e", "E"},
    {KeyCode::F, "f", "F"},
    {KeyCode::G, "g", "G"},
    {KeyCode::H, "h", "H"},
    {KeyCode::I, "i", "I"},
    {KeyCode::J, "j", "J"},
    {KeyCode::K, "k", "K"},
    {KeyCode::L, "l", "L"},
    {KeyCode::M, "m", "M"},
    {KeyCode::N, "n", "N"},
    {KeyCode::O, "o", "O"},
    {KeyCode::P, "p", "P"},
    {KeyCode::Q, "q", "Q"},
    {KeyCode::R, "r", "R"},
    {KeyCode::S, "s", "S"},
    {KeyCode::T, "t", "T"},
    {KeyCode::U, "u", "U"},
    {KeyCode::V, "v", "V"},
    {KeyCode::W, "w", "W"},
    {KeyCode::X, "x", "X"},
    {KeyCode::Y, "y", "Y"},
    {KeyCode::Z, "z", "Z"},
    {KeyCode::UpArrow, "up", "UpArrow"},
    {KeyCode::DownArrow, "down", "DownArrow"},
    {KeyCode::RightArrow, "right", "RightArrow"},
    {KeyCode::LeftArrow, "left", "LeftArrow"},
    {KeyCode::LeftShift, "left shift", "LeftShift"},
    {KeyCode::RightShift, "right shift", "RightShift"},
    {KeyCode::LeftControl, "left ctrl", "LeftControl"},
    {KeyCode::RightControl, "right ctrl", "RightControl"},
    {KeyCode::LeftAlt, "left alt", "LeftAlt"},
    {KeyCode::RightAlt, "right alt", "RightAlt"},
    {KeyCode::F1, "f1", "F1"},
    {KeyCode::F2, "f2", "F2"},
    {KeyCode::F3, "f3", "F3"},
    {KeyCode::F4, "f4", "F4"},
    {KeyCode::F5, "f5", "F5"},
    {KeyCode::F6, "f6", "F6"},
    {KeyCode::F7, "f7", "F7"},
    {KeyCode::F8, "f8", "F8"},
    {KeyCode::F9, "f9", "F9"},
    {KeyCode::F10, "f10", "F10"},
    {KeyCode::F11, "f11", "F11"},
    {KeyCode::F12, "f12", "F12"},
    {KeyCode::Mouse0, "mouse 0", "Mouse0"},
    {KeyCode::Mouse1, "mouse 1", "Mouse1"},
    {KeyCode::Mouse2, "mouse 2", "Mouse2"},
}};

// Checks that row i holds the key whose numeric value is i, the property KeyCodeName depends on.
constexpr bool TableInEnumOrder() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (static_cast<size_t>(kKeys[i].key) != i) return false;
  }
  return true;
}
static_assert(TableInEnumOrder(), "key table must list keys in enum order");

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values other than EOF, which a
    // plain char can hold for non-ASCII text.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A value outside the table gives "none", the same text as KeyCode::None.
std::string_view KeyCodeName(KeyCode key) {
  const auto index = static_cast<size_t>(key);
  return index < kKeys.size() ? kKeys[index].name : "none";
}

// "left shift", "LeftShift" and "LEFTSHIFT" all give KeyCode::LeftShift. The text "none" gives
// KeyCode::None rather than nullopt, so callers that need a real key must test for both.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (const auto& entry : kKeys) {
    if (EqualsIgnoreCase(entry.name, name) || EqualsIgnoreCase(entry.identifier, name)) return entry.key;
  }
  return std::nullopt;
}

}  // namespace engine
