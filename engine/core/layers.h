#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// A set of physics layers as a bit mask, and the table of layer names.
struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }

  /// Layer index of a name, or -1.
  static int NameToLayer(std::string_view name);
  /// Name of a layer index, or "" for an unnamed or invalid one.
  static const std::string& LayerToName(int layer);
  /// Mask of the named layers; unknown names are logged and ignored.
  static int GetMask(std::initializer_list<std::string_view> names);
  /// Names a layer (the content's settings file does this at start-up).
  static void SetLayerName(int layer, std::string name);
  /// Back to the built-in layers only.
  static void ResetNames();
};

}  // namespace engine
