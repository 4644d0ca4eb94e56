#pragma once

namespace engine {

/// Puts every process-wide engine service back to its start-up state: worker jobs finished, screen,
/// application, cursor, input (keys, pads, on-screen controls, touch support), the wall clock, localization (the current world's and the
/// content root), vibration, preferences closed, content root and resource cache, layer names,
/// the random stream, and the log's sink and level. Live log captures stay attached.
/// Test fixtures call it in SetUp, and in TearDown where state must not leak.
void ResetProcessState();

}  // namespace engine
