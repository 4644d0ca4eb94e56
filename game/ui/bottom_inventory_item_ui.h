#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Image;
class Sprite;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class BottomInventory;
class EquipmentPassport;

/// One button of the quick-bar: selects its record for firing and folds the bar.
class BottomInventoryItemUI : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The catalogue record the button selects.
  PassportPtr passport;
  engine::Ref<engine::Image> image, bg;
  engine::Ref<engine::Button> button;

  /// Raised with the chosen record; the quick-bar and the swipe camera listen.
  static inline engine::Event<PassportPtr> SetCurrentBottomEquipment;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { SetCurrentBottomEquipment.Clear(); }

  /// Takes the record's icon (a record without one keeps the template's) and the background, and
  /// makes the click select the record and fold `bar`.
  void Init(PassportPtr _passport, std::shared_ptr<engine::Sprite> _bg, BottomInventory* bar);

  static void Reflect(engine::TypeBuilder<BottomInventoryItemUI>& t);
};

}  // namespace game
