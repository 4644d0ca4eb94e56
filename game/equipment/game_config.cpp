/*
 * Exposes the fields of the configuration asset and of its category entries to reflection, pairing
 * each member with a hand-written name that does not follow a rename by itself.
 */
#include "game/equipment/game_config.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

void EquipmentCategoryIcons::Reflect(engine::TypeBuilder<EquipmentCategoryIcons>& t) {
  t.Field("Category", &EquipmentCategoryIcons::Category).Field("Icon", &EquipmentCategoryIcons::Icon);
}

void GameConfig::Reflect(engine::TypeBuilder<GameConfig>& t) {
  t.Field("icons", &GameConfig::icons)
      .Field("animatorControllers", &GameConfig::animatorControllers)
      .Field("categoryIcons", &GameConfig::categoryIcons);
}

}  // namespace game
