#pragma once

namespace engine {

/// Registers the Animator component for content, the clip loader (resource "Animations/Walk" reads
/// content/Animations/Walk.clip.json) and the controller loader ("Animations/Humanoid" reads
/// Humanoid.controller.json); safe to repeat. A malformed file gives a log line naming it and null.
void RegisterAnimTypes();

}  // namespace engine
