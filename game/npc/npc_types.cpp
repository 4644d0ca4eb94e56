#include "game/npc/npc_types.h"

#include "engine/reflect/type_registry.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/player_animator.h"
#include "game/npc/ui_canvas_controller_inp.h"

namespace game {

void RegisterNpcTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<DragRagDoll>("DragRagDoll");
  TypeRegistry::Register<PlayerAnimator>("PlayerAnimator");
  TypeRegistry::Register<UICanvasControllerInp>("UICanvasControllerInp");
}

}  // namespace game
