#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/equipment/equipment_enums.h"

namespace game {

/// The fixed grouping of item types into categories (tabs, shop, quick-bar, target selection).
class EquipmentData {
 public:
  /// Category to its ordered item types; Food and the reserved number have no entry.
  static const std::map<EquipmentCategory, std::vector<EquipmentType>>& Categories();
  /// The types of a category, or null when it has no entry.
  static const std::vector<EquipmentType>* TypesOf(EquipmentCategory category);
  /// Whether the category's list holds the type.
  static bool Contains(EquipmentCategory category, EquipmentType type);
};

/// Editor aid: the position of a type name within its category's list (-1 when absent).
struct EquipmentSubCategoriesEditor {
  int equipmentCategory = 0;
  int equipmentType = -1;
  std::string equipmentTypeString;

  EquipmentSubCategoriesEditor() = default;
  EquipmentSubCategoriesEditor(EquipmentCategory category, std::string typeName);
};

}  // namespace game
