#include "game/controls/controls_types.h"

#include "engine/reflect/type_registry.h"
#include "game/controls/avatar_overall_input.h"

namespace game {

void RegisterControlsTypes() { engine::TypeRegistry::Register<AvatarOverallInput>("AvatarOverallInput"); }

}  // namespace game
