#pragma once

namespace engine {

/// Lets Resources load InputActionSet from "*.actions.json" files (Resources::Load<InputActionSet>("Input/Controls")).
void RegisterInputActionLoader();

}  // namespace engine
