#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// One page button of the shop's left column.
class ShopLeftButtonUI : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> icon, bg;
  /// Background while the page is selected, and otherwise.
  engine::AssetRef<engine::Sprite> hBtn, normalBtn;
  engine::Ref<engine::Text> title;
  /// The button's own button.
  engine::Ref<engine::Button> button;

  void Init(const std::string& _title, std::shared_ptr<engine::Sprite> _icon);
  void HighLight(bool hightlight);
  /// Replaces every click listener of the button by `onClick`.
  void OnClick(std::function<void()> onClick);

  static void Reflect(engine::TypeBuilder<ShopLeftButtonUI>& t);
};

}  // namespace game
