#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/reflect/asset_ref.h"
#include "game/equipment/eq_pass_serializable.h"
#include "game/equipment/equipment_enums.h"
#include "game/services/sounds_titles.h"

namespace engine {
class GameObject;
class Sprite;
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// One item record: a catalogue data asset, or a live item cloned from one.
class EquipmentPassport {
 public:
  std::string title;
  engine::AssetRef<engine::Sprite> icon;
  engine::AssetRef<engine::Template> prefab;
  engine::Ref<engine::GameObject> gO;
  engine::Ref<engine::GameObject> virtualGO;
  EquipmentCategory equipmentCategory = EquipmentCategory::None;
  EquipmentType equipmentType = EquipmentType::None;
  bool canCombine = true;
  int priceGems = 0;
  int priceGold = 0;
  int sellPrice = 0;
  SpecialOffer special_offer = SpecialOffer::none;
  /// Clips (by resource path) the item's object may play, each tagged with a title.
  std::map<std::string, SoundsTitles> Sounds;
  EqPassSerializable eqSer;

  /// A new record with every field copied (references shared) and its own copy of the saved state.
  std::shared_ptr<EquipmentPassport> Clone() const;
  /// Localized name of the item's type.
  std::string GetName() const;
  /// Localized description of the item's type (key: type name + "_desc").
  std::string GetDescription() const;

  static void Reflect(engine::TypeBuilder<EquipmentPassport>& t);
};

}  // namespace game
