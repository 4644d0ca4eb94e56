#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "game/equipment/scene_names.h"
#include "game/ui/ui_view.h"

namespace engine {
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class StagesItemUI;

/// The stage list: one card per location record, ordered by its level; a card loads its stage.
class StageView : public engine::Behaviour, public iSimpleView {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  engine::Ref<engine::GameObject> content;
  /// The card template.
  engine::AssetRef<engine::Template> stagesItemUI;
  engine::Ref<engine::Transform> stagesItemsContainer;
  /// The cards built by the last show.
  std::vector<engine::Ref<StagesItemUI>> itemUis;

  void Init(UIView*) override {}
  void Show() override;
  void Hide() override;
  EquipViewTypes GetType() override { return EquipViewTypes::Stages; }
  engine::GameObject* GetGameObject() override { return gameObject(); }

  /// Builds a card for every location record, lowest level first (equal levels keep catalogue order).
  void ShowStages();
  /// Destroys the cards.
  void ClearView();
  /// A card's click: loads the record's stage, even when it is the current one, and hides the list.
  void BuyItem(PassportPtr pass);

  /// The scene of a location id: the stage number "0" is Level1; an id that is not a decimal
  /// number, or names no level, gives Level1.
  static SceneNames SceneOf(std::string_view id);

  static void Reflect(engine::TypeBuilder<StageView>& t);
};

}  // namespace game
