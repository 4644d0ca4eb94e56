#pragma once

namespace engine {

/// Lets Resources load InputActionAsset from "*.actions.json" files (Resources::Load<InputActionAsset>("Input/Controls")).
void RegisterInputActionLoader();

}  // namespace engine
