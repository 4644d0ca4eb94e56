/*
 * Fills the type registry that content is read against by calling one registration function per
 * module, engine modules first and then the game's own. It has to run before content that names
 * these types is loaded. A new module with content types needs its call added here, because
 * nothing is discovered automatically.
 */
#include "game/boot/game_types.h"

#include "engine/anim/anim_registry.h"
#include "engine/audio/audio_registry.h"
#include "engine/content/content_event.h"
#include "engine/fx/particle_system.h"
#include "engine/input/input_action_resources.h"
#include "engine/kits/ads/ads_registry.h"
#include "engine/kits/analytics/analytics_registry.h"
#include "engine/kits/building/building_registry.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/kits/vibration/vibration_registry.h"
#include "engine/nav/nav_registry.h"
#include "engine/physics/physics_registry.h"
#include "engine/render/render_registry.h"
#include "engine/ui/ui_registry.h"
#include "game/controls/controls_types.h"
#include "game/kit/kit_types.h"
#include "game/equipment/equipment_types_registry.h"
#include "game/npc/npc_types.h"
#include "game/play/play_types.h"
#include "game/services/services_types.h"
#include "game/ui/ui_types.h"

namespace game {

void RegisterGameTypes() {
  engine::RegisterContentTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterNavTypes();
  engine::RegisterAnimTypes();
  engine::RegisterAudioTypes();
  engine::RegisterFxTypes();
  engine::RegisterCameraRigTypes();
  engine::RegisterProceduralRagdollTypes();
  engine::RegisterBuildingTypes();
  engine::RegisterUiTypes();
  engine::RegisterInputActionTypes();
  engine::RegisterAdsTypes();
  engine::RegisterAnalyticsTypes();
  engine::RegisterVibrationTypes();
  RegisterControlsTypes();
  RegisterKitTypes();
  RegisterEquipmentTypes();
  RegisterNpcTypes();
  RegisterPlayTypes();
  RegisterServicesTypes();
  // Unqualified, this is game::RegisterUiTypes from game/ui/ui_types.h, not the engine function of
  // the same name called above. Dropping the engine:: prefix there would run this one twice and
  // leave the canvas components unregistered.
  RegisterUiTypes();
}

}  // namespace game
