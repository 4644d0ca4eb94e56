#pragma once

#include <functional>
#include <memory>

#include "engine/core/core.h"
#include "engine/math/color.h"
#include "game/equipment/equipment_enums.h"

namespace engine {
class Button;
class Image;
class Sprite;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// One tab of the inventory: its category, highlight and icon.
class InventoryCategoryBtn : public engine::Behaviour {
 public:
  EquipmentCategory category = EquipmentCategory::None;
  /// Highlight shown while the tab is selected.
  engine::Ref<engine::GameObject> tab;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Button> button;
  engine::Color categoriesActiveColor{0.5294118f, 0.68235296f, 1.0f, 1.0f};
  engine::Color categoriesNoneActiveColor{0.41960785f, 0.5294118f, 0.6392157f, 1.0f};

  void Init(EquipmentCategory _category, bool isActive, std::shared_ptr<engine::Sprite> _image,
            std::function<void(EquipmentCategory)> changeCategory);
  void SetActive(bool isActive);

  static void Reflect(engine::TypeBuilder<InventoryCategoryBtn>& t);
};

}  // namespace game
