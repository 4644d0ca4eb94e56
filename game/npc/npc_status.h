#pragma once

namespace game {

/// State of an NPC's status machine; the numbers are passed between subsystems.
enum class NPCStatus {
  Idle = 0, FindTargetToAttack = 1, FreeWalk = 2, GotoTarget = 3, TargetReached = 4, Death = 5, GetHit = 6,
  AttackTarget = 7, MoveForward = 8, Stop = 9, None = 10, Dragging = 11,
};

}  // namespace game
