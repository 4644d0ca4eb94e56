/*
 * Carries the on-screen widgets' values to the steered NPC's input state and undoes control again
 * when it ends. Update polls the named controls and passes them through the Virtual...Input
 * methods, which do nothing while brevantInputs is empty. Control ends through
 * SetControlNPC(false), which resets the camera, swipe and drag helpers reached from
 * GameManager::Instance and then raises DisableNPCControl. Hide answers the inventory's show event
 * between OnEnable and OnDisable. Hub parts are looked up at each call and checked for null, so a
 * missing one skips only its own step.
 */
#include "game/npc/ui_canvas_controller_inp.h"

#include <map>
#include <vector>

#include "engine/input/on_screen_controls.h"
#include "engine/kits/building/building_placer.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/slider.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/play/swipe_input.h"
#include "game/ui/arm_help.h"
#include "game/ui/inventory_view.h"
#include "game/ui/ui_view.h"

namespace game {

using engine::GameObject;
using engine::OnScreenControls;
using engine::Vector2;

namespace {

// Null when there is no hub, when its rig is unset, or when the component held there is of another
// type.
engine::CameraRig* Rig(GameManager* hub) {
  return hub ? dynamic_cast<engine::CameraRig*>(hub->cameraRig.Get()) : nullptr;
}

// A button is read as an axis: x counts as pressed above 0.5, so exactly 0.5 is still released.
bool Held(const std::string& control) { return OnScreenControls::Read(control).x > 0.5f; }

}  // namespace

void UICanvasControllerInp::SetControlNPC(bool show) {
  if (GameObject* c = content.Get()) c->SetActive(show);
  // Showing is done at this point; everything below takes control apart.
  if (show) return;
  if (ArmHelp* hand = _armHelp.Get()) hand->StopHandAnimation();
  GameManager* hub = GameManager::Instance.Get();
  if (engine::CameraRig* rig = Rig(hub)) {
    rig->SetFollow(nullptr);
    rig->cameraDistance = kFreeCameraDistance;
  }
  if (SwipeInput* swipe = hub ? hub->swipeInput.Get() : nullptr) swipe->ChangeHeight(5, 1);
  if (DragRagDoll* drag = hub ? hub->DragRagDoll.Get() : nullptr) drag->SetEnabled(true);
  // The event is raised before the flag drops, so a listener run by this call still reads
  // isUnderControl as true.
  DisableNPCControl.Invoke(false);
  GameManager::isUnderControl = false;
}

void UICanvasControllerInp::Hide(bool hide) {
  engine::CameraRig* rig = Rig(GameManager::Instance.Get());
  // SetControlNPC(false) clears the follow target, so an inventory that closes after control has
  // ended cannot bring the controls back.
  if (!rig || !rig->follow()) return;
  if (GameObject* c = content.Get()) c->SetActive(!hide);
}

void UICanvasControllerInp::VirtualMoveInput(Vector2 virtualMoveDirection) {
  if (NPCBrevantInputs* in = brevantInputs.Get()) in->MoveInput(virtualMoveDirection);
}

void UICanvasControllerInp::VirtualLookInput(Vector2 virtualLookDirection) {
  if (NPCBrevantInputs* in = brevantInputs.Get()) in->LookInput(virtualLookDirection);
}

void UICanvasControllerInp::VirtualJumpInput(bool virtualJumpState) {
  if (NPCBrevantInputs* in = brevantInputs.Get()) in->JumpInput(virtualJumpState);
}

void UICanvasControllerInp::VirtualSprintInput(bool virtualSprintState) {
  if (NPCBrevantInputs* in = brevantInputs.Get()) in->SprintInput(virtualSprintState);
}

void UICanvasControllerInp::VirtualAttackInput(bool virtualAttackState) {
  if (NPCBrevantInputs* in = brevantInputs.Get()) in->AttackInput(virtualAttackState);
}

void UICanvasControllerInp::ClearAll() {
  // Control ends first, while the NPCs listening for DisableNPCControl still exist.
  if (GameManager::isUnderControl) SetControlNPC(false);
  EnvObjectManager* registry = EnvObjectManager::Instance.Get();
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  // Without the registry, its table or the extension no item is removed, but the placed building
  // parts below still are.
  if (registry && registry->EnvObjects && ext) {
    // A copy: removing items edits the table.
    const std::map<EquipmentType, EnvObjectManager::PassportList> table = *registry->EnvObjects;
    for (const auto& [type, list] : table)
      for (const auto& pass : list) {
        GameObject* body = pass ? pass->gO.Get() : nullptr;
        if (!body) continue;
        // Fragments go before the item itself, while the component that lists them can still be
        // reached through the NPC.
        if (NPCController* npc = body->GetComponent<NPCController>())
          if (NPCRagdollDismember* limbs = npc->npcRagdollDismember.Get())
            for (GameObject* fragment : limbs->FragmentObjects()) engine::Object::Destroy(fragment);
        ext->DestroyItem(pass);
      }
  }
  GameManager* hub = GameManager::Instance.Get();
  engine::Component* controls = hub ? hub->buildControls.Get() : nullptr;
  if (engine::BuildingPlacer* placer = controls ? controls->gameObject()->GetComponent<engine::BuildingPlacer>() : nullptr)
    for (GameObject* part : placer->placedParts()) placer->RemovePart(part);
}

void UICanvasControllerInp::OpenStages() {
  GameManager* hub = GameManager::Instance.Get();
  if (UIView* views = hub ? hub->UiView.Get() : nullptr) views->ShowView(EquipViewTypes::Stages);
}

float UICanvasControllerInp::ClampAngle(float lfAngle, float lfMin, float lfMax) {
  return NPCThirdPersonController::ClampAngle(lfAngle, lfMin, lfMax);
}

void UICanvasControllerInp::OnEnable() { InventoryView::onInventoryShow.Add(this, &UICanvasControllerInp::Hide); }

void UICanvasControllerInp::OnDisable() { InventoryView::onInventoryShow.Remove(this, &UICanvasControllerInp::Hide); }

void UICanvasControllerInp::Update() {
  GameObject* c = content.Get();
  // While the controls are hidden nothing is read, and the last values stay as they were for the
  // next comparison.
  if (!c || !c->activeInHierarchy() || !brevantInputs) return;
  // The widgets report presses and drags; only what changed is handed on, as their own events would.
  if (const Vector2 move = OnScreenControls::Read(moveControl); move != lastMove_) {
    lastMove_ = move;
    VirtualMoveInput(move);
  }
  // Unlike the stick, look is passed on in every frame where it is not zero, even when unchanged,
  // so a steady drag keeps arriving. The first test is still needed for the final zero: reads of
  // (2,0), (2,0), (0,0), (0,0) make three calls, the last with (0,0).
  if (const Vector2 look = OnScreenControls::Read(lookControl); look != lastLook_ || look != Vector2()) {
    lastLook_ = look;
    VirtualLookInput(look);
  }
  // Buttons are passed on as edges: one call with true on the press, one with false on the
  // release, none while held.
  if (const bool jump = Held(jumpControl); jump != lastJump_) {
    lastJump_ = jump;
    VirtualJumpInput(jump);
  }
  if (const bool sprint = Held(sprintControl); sprint != lastSprint_) {
    lastSprint_ = sprint;
    VirtualSprintInput(sprint);
  }
  if (const bool attack = Held(attackControl); attack != lastAttack_) {
    lastAttack_ = attack;
    VirtualAttackInput(attack);
  }
}

void UICanvasControllerInp::Reflect(engine::TypeBuilder<UICanvasControllerInp>& t) {
  using U = UICanvasControllerInp;
  t.Field("content", &U::content)
      .Field("slider", &U::slider)
      .Field("_armHelp", &U::_armHelp)
      .Field("moveControl", &U::moveControl)
      .Field("lookControl", &U::lookControl)
      .Field("jumpControl", &U::jumpControl)
      .Field("sprintControl", &U::sprintControl)
      .Field("attackControl", &U::attackControl)
      .Method("SetControlNPC", &U::SetControlNPC)
      .Method("Hide", &U::Hide)
      .Method("VirtualJumpInput", &U::VirtualJumpInput)
      .Method("VirtualSprintInput", &U::VirtualSprintInput)
      .Method("VirtualAttackInput", &U::VirtualAttackInput)
      .Method("ClearAll", &U::ClearAll)
      .Method("OpenStages", &U::OpenStages);
}

}  // namespace game
