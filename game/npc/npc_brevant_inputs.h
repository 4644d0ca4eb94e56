#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"

namespace game {

/// Input state of a humanoid NPC, written by the control canvas while the player steers it. Only the
/// state is here yet; the input callbacks and the attack rate limit come with direct control.
class NPCBrevantInputs : public engine::Behaviour {
 public:
  engine::Vector2 move;
  engine::Vector2 look;
  bool jump = false;
  bool analogMovement = false;
  bool sprint = false;
  bool attack = false;
  bool interact = false;
  bool crouch = false;
  /// Climb requested; read and cleared by whoever handles it first in a frame.
  bool climbUp = false;
  engine::Event<> lookInput;
  /// Raised after every attack input that passes the rate limit.
  engine::Event<> attackInput;
};

}  // namespace game
