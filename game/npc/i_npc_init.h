#pragma once

namespace game {

/// Start-up of an NPC's brain (the enemy brain, the inert humanoid).
class INpcInit {
 public:
  virtual ~INpcInit() = default;
  virtual void Init() = 0;
};

}  // namespace game
