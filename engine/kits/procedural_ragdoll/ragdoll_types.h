#pragma once

namespace engine {

/// What the puppet is doing: following its animation, lying as a free ragdoll, or on its way back.
enum class RagdollState { Animated = 0, FreeFall = 1, GettingUp = 2 };

/// How a lying body can get up. The numbers are stored by game code.
enum class GetUpType { None = 0, Back = 1, Face = 2, LeftSide = 3, RightSide = 4 };

/// Which way a body's "face" points: a biped lies on its back or front, a four-legged body on its
/// back or on its feet (which counts as face down).
enum class RagdollBodyPlan { Biped = 0, FourLegged = 1 };

/// Whether the character's root follows the lying body (horizontally, to the hips) while in free fall.
enum class RagdollRepose { None = 0, Hips = 1 };

}  // namespace engine
