#include "game/play/play_types.h"

#include "engine/reflect/type_registry.h"
#include "game/play/level1.h"
#include "game/play/level2.h"
#include "game/play/arrow_flying.h"
#include "game/play/bow_shooting.h"
#include "game/play/explosion_toss.h"
#include "game/play/explosive.h"
#include "game/play/fire_arms.h"
#include "game/play/get_point.h"
#include "game/play/guillotine_ui.h"
#include "game/play/guliotine.h"
#include "game/play/hand.h"
#include "game/play/hazmat.h"
#include "game/play/healing_zone.h"
#include "game/play/instantiate_prefab_on_destroy.h"
#include "game/play/magic_staff.h"
#include "game/play/player_controller.h"
#include "game/play/ray_cast.h"
#include "game/play/screenshots.h"
#include "game/play/swipe_input.h"
#include "game/play/sword.h"
#include "game/play/vexor_projectile_script.h"
#include "game/play/zombie_waves.h"

namespace game {

void RegisterPlayTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<Level1>("Level1");
  TypeRegistry::Register<Level2>("Level2");
  TypeRegistry::Register<ZombieWaves>("ZombieWaves");
  TypeRegistry::Register<SwipeInput>("SwipeInput");
  TypeRegistry::Register<Hand>("Hand");
  TypeRegistry::Register<Sword>("Sword");
  TypeRegistry::Register<FireArms>("FireArms");
  TypeRegistry::Register<MagicStaff>("MagicStaff");
  TypeRegistry::Register<BowShooting>("BowShooting");
  TypeRegistry::Register<Hazmat>("Hazmat");
  TypeRegistry::Register<VexorProjectileScript>("VexorProjectileScript");
  TypeRegistry::Register<ExplosionToss>("ExplosionToss");
  TypeRegistry::Register<Explosive>("Explosive");
  TypeRegistry::Register<Guliotine>("Guliotine");
  TypeRegistry::Register<GuillotineUI>("GuillotineUI");
  TypeRegistry::Register<InstantiatePrefabOnDestroy>("InstantiatePrefabOnDestroy");
  TypeRegistry::Register<GetPoint>("GetPoint");
  TypeRegistry::Register<ArrowFlying>("ArrowFlying");
  TypeRegistry::Register<PlayerController>("PlayerController");
  TypeRegistry::Register<RayCast>("RayCast");
  TypeRegistry::Register<HealingZone>("HealingZone");
  TypeRegistry::Register<Screenshots>("Screenshots");
}

}  // namespace game
