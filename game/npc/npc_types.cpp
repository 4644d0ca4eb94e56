/*
 * Binds NPC component classes to string names in the engine's type registry, all through one
 * function that keeps no state of its own.
 */
#include "game/npc/npc_types.h"

#include "engine/reflect/type_registry.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/fall_damage.h"
#include "game/npc/joint_dismember_physics.h"
#include "game/npc/minor_npc_kinds.h"
#include "game/npc/npc_static_target.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_enemy.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/npc_fred_crab.h"
#include "game/npc/npc_toilet.h"
#include "game/npc/player_animator.h"
#include "game/npc/ragdoll_push_and_get_up.h"
#include "game/npc/ui_canvas_controller_inp.h"

namespace game {

// A new component needs two edits: its header among the includes, because Register takes the class
// itself as template argument, and a line here with its name. The string is spelled like the class
// but is independent of it. Renaming a class therefore leaves its registered name as it was, while
// changing the string changes the key under which the type is known, so lookups by the old name no
// longer match. The calls do not use each other's results, so a new line can go anywhere in the
// list.
void RegisterNpcTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<DragRagDoll>("DragRagDoll");
  TypeRegistry::Register<DraggingAttachPoint>("DraggingAttachPoint");
  TypeRegistry::Register<FallDamage>("FallDamage");
  TypeRegistry::Register<HealthBar>("HealthBar");
  TypeRegistry::Register<JointDismemberPhysics>("JointDismemberPhysics");
  TypeRegistry::Register<NPCBrevantInputs>("NPCBrevantInputs");
  TypeRegistry::Register<NPCController>("NPCController");
  TypeRegistry::Register<NPCControllerUI>("NPCControllerUI");
  TypeRegistry::Register<NPCEnemy>("NPCEnemy");
  TypeRegistry::Register<NPCFredCrab>("NPCFredCrab");
  TypeRegistry::Register<NPCRagdollDismember>("NPCRagdollDismember");
  TypeRegistry::Register<NPCStaticTarget>("NPCStaticTarget");
  TypeRegistry::Register<NPCNavMeshTest>("NPCNavMeshTest");
  TypeRegistry::Register<NPCHumanoid>("NPCHumanoid");
  TypeRegistry::Register<Shoot>("Shoot");
  TypeRegistry::Register<NPCThirdPersonController>("NPCThirdPersonController");
  TypeRegistry::Register<NPCToilet>("NPCToilet");
  TypeRegistry::Register<PlayerAnimator>("PlayerAnimator");
  TypeRegistry::Register<RagdollPushAndGetUp>("RagdollPushAndGetUp");
  TypeRegistry::Register<UICanvasControllerInp>("UICanvasControllerInp");
}

}  // namespace game
