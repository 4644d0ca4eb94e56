#pragma once

namespace game {

/// Puts the process back to start-up state: engine::ResetProcessState(), then the game's static
/// flags, static instance refs, static event listeners and the recorded not-built calls.
/// Test fixtures call it in SetUp, and in TearDown where state must not leak.
void ResetGameState();

}  // namespace game
