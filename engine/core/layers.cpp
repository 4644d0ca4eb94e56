/*
 * Holds one process-wide table of 32 layer names and turns names into layer indices and bit masks,
 * with bit i standing for layer i.
 */
#include "engine/core/layers.h"

#include "engine/core/log.h"

namespace engine {

namespace {

std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match one of them.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < 32; ++i)
    if (n[i] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer > 31) return none;
  return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto name : names) {
    int l = NameToLayer(name);
    if (l < 0) {
      Log::Error("unknown layer \"{}\"", name);
      continue;
    }
    // "Water" and "UI" are layers 4 and 5, giving 16 | 32 = 48. A repeated name sets the same bit
    // again.
    mask |= 1 << l;
  }
  return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer > 31) {
    Log::Error("layer index {} out of range", layer);
    return;
  }
  Names()[layer] = std::move(name);
}

void LayerMask::ResetNames() {
  auto& n = Names();
  // Empties just the slots that start without a name.
  for (int i = 8; i < 32; ++i) n[i].clear();
  n[3].clear();
  n[6].clear();
  n[7].clear();
}

}  // namespace engine
