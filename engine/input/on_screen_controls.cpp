/*
 * Keeps the last value written for each named on-screen control in one process-wide map, until it
 * is overwritten or ResetAll clears it.
 */
#include "engine/input/on_screen_controls.h"

#include <map>

namespace engine {
namespace {

constexpr std::string_view kPrefix = "<OnScreen>/";

std::map<std::string, Vector2, std::less<>>& Values() {
  static std::map<std::string, Vector2, std::less<>> values;
  return values;
}

}  // namespace

// Set and Read both normalize through NameOf, so a full path and a bare name reach the same entry.
void OnScreenControls::Set(std::string_view name, Vector2 value) { Values()[NameOf(name)] = value; }

Vector2 OnScreenControls::Read(std::string_view name) {
  const auto it = Values().find(NameOf(name));
  return it == Values().end() ? Vector2() : it->second;
}

void OnScreenControls::ResetAll() { Values().clear(); }

std::string OnScreenControls::NameOf(std::string_view controlPath) {
  if (controlPath.starts_with(kPrefix)) controlPath.remove_prefix(kPrefix.size());
  return std::string(controlPath);
}

}  // namespace engine
