#pragma once

#include <memory>

#include "engine/core/core.h"

namespace engine {
class Image;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// One slot of the lucky spin's wheel: the prize record and its quantity.
class SpinItemUI : public engine::Behaviour {
 public:
  /// The prize's picture; scene content, not set by code.
  engine::Ref<engine::Image> icon;
  /// The quantity text.
  engine::Ref<engine::Text> count;
  /// The prize record (a catalogue record); none while the slot is empty.
  std::shared_ptr<EquipmentPassport> passport;
  /// The prize quantity; 0 for an item prize.
  int countVal = 0;

  /// Keeps the prize; the text shows the quantity when it is not 0, else nothing.
  void Init(std::shared_ptr<EquipmentPassport> pass, int cnt);
  /// Empties the slot.
  void Clear();

  static void Reflect(engine::TypeBuilder<SpinItemUI>& t);
};

}  // namespace game
