#pragma once

namespace game {

/// Action numbers of the characters' animator protocol, sent in "TriggerNumber". Content matches on
/// these numbers, so they are fixed.
enum class AnimatorTrigger {
  None = 0, Jump = 1, Attack = 4, Interract = 5, Reload = 7, GetHit = 12, Idle = 18, Death = 20, Revive = 21,
  InstantSwitch = 25, Congrat = 26, Denied = 27, Work = 60, Dance = 70, GetAttention = 90, Talk = 100, Eat = 120,
  Run = 130, GotoTarget = 140,
};

}  // namespace game
