/*
 * Fills the engine's type registry with the game's play types, pairing C++ types with string
 * names. A single function does it in one pass: first the stages, tools, projectiles and avatar
 * parts, then the climbing types with their timing enum, and last the climb state events through a
 * function of their own. It keeps no state here; the registry holds the result.
 */
#include "game/play/play_types.h"

#include "engine/reflect/type_registry.h"
#include "game/play/level1.h"
#include "game/play/level2.h"
#include "game/play/arrow_flying.h"
#include "game/play/bow_shooting.h"
#include "game/play/building_event_follower.h"
#include "game/play/comp_camera_controller.h"
#include "game/play/comp_character_controller.h"
#include "game/play/comp_climb_modifier.h"
#include "game/play/comp_player_inputs.h"
#include "game/play/comp_smb_event_currator.h"
#include "game/play/cross_fade_settings.h"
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
#include "game/play/player_health.h"
#include "game/play/player_navigator.h"
#include "game/play/ray_cast.h"
#include "game/play/screenshots.h"
#include "game/play/smb_event.h"
#include "game/play/swipe_input.h"
#include "game/play/sword.h"
#include "game/play/vexor_projectile_script.h"
#include "game/play/zombie_waves.h"

namespace game {

void RegisterPlayTypes() {
  using engine::TypeRegistry;
  // The name is a literal of its own and does not follow the class, so renaming a class leaves the
  // registered name unchanged. Change a literal only together with whatever looks the type up by
  // it. A new type needs its header included above as well as a line in this list.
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
  TypeRegistry::Register<PlayerHealth>("PlayerHealth");
  TypeRegistry::Register<PlayerNavigator>("PlayerNavigator");
  TypeRegistry::Register<BuildingEventFollower>("BuildingEventFollower");
  TypeRegistry::Register<HealingZone>("HealingZone");
  TypeRegistry::Register<Screenshots>("Screenshots");

  // Climbing.
  using namespace Tarnwick;
  // The enum is registered as explicit pairs of name and value, so reordering its enumerators does
  // not shift the names. A new enumerator has no registered name until it is added to this list.
  // The using directive above is local to the function, so its short names end with it.
  TypeRegistry::RegisterEnum<SMBTiming>("SMBTiming", {{"OnEnter", SMBTiming::OnEnter},
                                                      {"OnExit", SMBTiming::OnExit},
                                                      {"OnUpdate", SMBTiming::OnUpdate},
                                                      {"OnEnd", SMBTiming::OnEnd}});
  // Registered under the bare name, without the SMB_Event scope, so the string alone does not show
  // where the type lives.
  TypeRegistry::Register<SMB_Event::SMBEvent>("SMBEvent");
  TypeRegistry::Register<Comp_SMBEventCurrator>("Comp_SMBEventCurrator");
  TypeRegistry::Register<Input>("Input");
  TypeRegistry::Register<Comp_PlayerInputs>("Comp_PlayerInputs");
  TypeRegistry::Register<Comp_CameraController>("Comp_CameraController");
  TypeRegistry::Register<CrossFadeSettings>("CrossFadeSettings");
  TypeRegistry::Register<Comp_CharacterController>("Comp_CharacterController");
  TypeRegistry::Register<Comp_ClimbModifier>("Comp_ClimbModifier");
  // These types do not appear in the list above; look in this function when one of them is missing
  // from the registry.
  RegisterClimbStateEvents();
}

}  // namespace game
