/*
 * Logs what the drag controller and the player's control changed since the previous call. Look
 * first compares the grabbed passport with held_, then the steered NPC with steered_, and writes a
 * line when one starts or ends. What is needed to describe an ending is remembered at its start,
 * because the controllers no longer give it afterwards.
 */
#include "apps/sandbox/hand_watch.h"

#include "apps/sandbox/npc_watch.h"

#include "engine/core/core.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/npc_controller.h"

namespace sandbox {

using engine::Log;
using engine::Transform;
using engine::Vector3;
using State = game::DragRagDoll::DraggingState;

void HandWatch::Look() {
  game::GameManager* hub = game::GameManager::Instance.Get();
  if (!hub) return;
  if (game::DragRagDoll* drag = hub->DragRagDoll.Get()) {
    const bool holding = drag->currentDraggingState == State::DraggingObject && drag->grabbedPassport;
    if (holding && drag->grabbedPassport != held_) {
      held_ = drag->grabbedPassport;
      const game::DraggingAttachPoint* attach = drag->_draggingAttachPoint.Get();
      const engine::Joint* joint = attach ? attach->joint.Get() : nullptr;
      const engine::Rigidbody* bone = joint ? joint->connectedBody() : nullptr;
      // An NPC is dragged through the attach point's joint, so the bone at the joint's other end
      // is what the finger holds. A non-null bone implies a non-null attach, which makes the
      // comparison with its object valid.
      const bool npc = drag->npcController && bone && drag->GrabbedGO.Get() == attach->gameObject();
      // For an NPC the bone is followed rather than the root object, so the letting-go line gives
      // the place of the part that was dragged.
      heldBody_ = npc ? bone->transform() : held_->gO.Get() ? held_->gO->transform() : nullptr;
      if (npc)
        Log::Info("sandbox: the finger drags {} by its {}", ItemName(*held_), PartName(bone->gameObject()->name()));
      else
        Log::Info("sandbox: the finger carries {}", ItemName(*held_));
    } else if (!holding && held_) {
      engine::GameObject* real = held_->gO.Get();
      const game::NPCController* owner = real ? real->GetComponentInParent<game::NPCController>() : nullptr;
      // An item now found under an NPC that has it as current equipment was handed over. The first
      // test rules out a dragged NPC, whose own passport is held_.
      if (owner && owner->pass != held_ && owner->currentEquipment == held_ && owner->pass) {
        Log::Info("sandbox: the finger drops {} on {}", ItemName(*held_), ItemName(*owner->pass));
      } else if (Transform* body = heldBody_.Get()) {
        const Vector3 at = body->position();
        Log::Info("sandbox: the finger lets go of {} at ({:.1f}, {:.1f}, {:.1f})", ItemName(*held_), at.x, at.y, at.z);
      }
      // Cleared even when no line could be written because the body is gone, or the same ending
      // would be looked at again on the next call.
      held_.reset();
      heldBody_.Reset();
    }
  }

  game::NPCController* steered = game::GameManager::isUnderControl ? hub->controlledNPC.Get() : nullptr;
  if (steered != steered_.Get()) {
    if (steered_.Get() || !steeredName_.empty()) {
      const game::NPCController* was = steered_.Get();
      // If the reference has gone empty, the stored name still tells who it was and the starting
      // place stands in for the last one, giving 0.0 m.
      const Vector3 at = was ? was->transform()->position() : takenAt_;
      Log::Info("sandbox: the player lets go of {} at ({:.1f}, {:.1f}), {:.1f} m from where it was taken",
                steeredName_, at.x, at.z, Vector3::Distance(at, takenAt_));
      steeredName_.clear();
    }
    steered_ = steered;
    if (steered && steered->pass) {
      steeredName_ = ItemName(*steered->pass);
      takenAt_ = steered->transform()->position();
      Log::Info("sandbox: the player steers {} from ({:.1f}, {:.1f})", steeredName_, takenAt_.x, takenAt_.z);
    }
  }
}

}  // namespace sandbox
