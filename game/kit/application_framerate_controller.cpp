/*
 * Passes MaxFPS to the application once, in Awake; changing the field afterwards does not alter
 * the frame rate by itself.
 */
#include "game/kit/application_framerate_controller.h"

#include "engine/app/application.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ApplicationFramerateController::Awake() { Application::SetTargetFrameRate(MaxFPS); }

void ApplicationFramerateController::Reflect(TypeBuilder<ApplicationFramerateController>& t) {
  t.Field("MaxFPS", &ApplicationFramerateController::MaxFPS);
}

}  // namespace game
