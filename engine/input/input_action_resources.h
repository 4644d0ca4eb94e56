#pragma once

namespace engine {

/// Lets Resources load InputActionSet from "*.actions.json" files (Resources::Load<InputActionSet>("Input/Controls")).
void RegisterInputActionLoader();

/// Registers what content names from the action layer: the action set asset loader and the names of
/// action types; safe to repeat.
void RegisterInputActionTypes();

}  // namespace engine
