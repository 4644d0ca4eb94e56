#include "game/play/play_types.h"

#include "engine/reflect/type_registry.h"
#include "game/play/level1.h"
#include "game/play/level2.h"
#include "game/play/player_attacks.h"
#include "game/play/player_controller.h"
#include "game/play/ray_cast.h"
#include "game/play/swipe_input.h"
#include "game/play/zombie_waves.h"

namespace game {

void RegisterPlayTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<Level1>("Level1");
  TypeRegistry::Register<Level2>("Level2");
  TypeRegistry::Register<ZombieWaves>("ZombieWaves");
  TypeRegistry::Register<SwipeInput>("SwipeInput");
  TypeRegistry::Register<Hand>("Hand");
  TypeRegistry::Register<PlayerController>("PlayerController");
  TypeRegistry::Register<RayCast>("RayCast");
}

}  // namespace game
