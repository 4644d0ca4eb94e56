#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class EquipmentPassport;
class PlayerAnimator;

/// The tool of a held item: bound to the holder's animation driver, plays the weapon's own effect
/// when it strikes. Not built yet; the tools and weapons derive from it.
class ITool : public engine::Behaviour {
 public:
  /// Binds the tool to the driver of the character holding it and to that character's record.
  virtual void Init(PlayerAnimator* playerAnimator, std::shared_ptr<EquipmentPassport> person) {
    (void)playerAnimator;
    (void)person;
    NotBuilt("ITool::Init");
  }
  /// The weapon's shot or strike effect towards a target.
  virtual void VisualEffect(engine::Transform* target) {
    (void)target;
    NotBuilt("ITool::VisualEffect");
  }
  /// Effect objects shown with the free item; the holder destroys them when it takes the tool.
  virtual std::vector<engine::Ref<engine::GameObject>>& GetSpawnEffects() { return spawnEffects; }

  std::vector<engine::Ref<engine::GameObject>> spawnEffects;
};

}  // namespace game
