#pragma once

#include <functional>
#include <memory>

#include "engine/core/core.h"

namespace engine {
class Button;
class Image;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// One icon of the NPC list: the NPC's picture, a tap on it hands the NPC's record to a callback.
class NPCListElementUI : public engine::Behaviour {
 public:
  /// The NPC's live record.
  std::shared_ptr<EquipmentPassport> passport;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Button> button;

  void Init(std::shared_ptr<EquipmentPassport> pass, std::function<void(std::shared_ptr<EquipmentPassport>)> callback);

  static void Reflect(engine::TypeBuilder<NPCListElementUI>& t);
};

}  // namespace game
