#pragma once

#include <functional>
#include <memory>

#include "engine/core/core.h"

namespace engine {
class Button;
class RawImage;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// One card of the stage list: the location's picture and title, and a button that picks it.
class StagesItemUI : public engine::Behaviour {
 public:
  engine::Ref<engine::RawImage> _image;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> title;
  /// The location record the card stands for.
  std::shared_ptr<EquipmentPassport> passport;

  /// Shows the record's picture and its localized title.
  void Init(std::shared_ptr<EquipmentPassport> pass);
  /// Makes `callback` the card button's only click listener.
  void OnClick(std::function<void()> callback);

  static void Reflect(engine::TypeBuilder<StagesItemUI>& t);
};

}  // namespace game
