#pragma once

#include <map>
#include <vector>

#include "engine/reflect/asset_ref.h"
#include "game/equipment/equipment_enums.h"

namespace engine {
class Sprite;
class AnimatorController;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A category and its picture.
struct EquipmentCategoryIcons {
  EquipmentCategory Category = EquipmentCategory::None;
  engine::AssetRef<engine::Sprite> Icon;
  static void Reflect(engine::TypeBuilder<EquipmentCategoryIcons>& t);
};

/// The game configuration asset: pictures by name, animation sets by NPC type, category pictures.
class GameConfig {
 public:
  std::map<PicsNames, engine::AssetRef<engine::Sprite>> icons;
  std::map<EquipmentType, engine::AssetRef<engine::AnimatorController>> animatorControllers;
  std::vector<EquipmentCategoryIcons> categoryIcons;

  static void Reflect(engine::TypeBuilder<GameConfig>& t);
};

}  // namespace game
