/*
 * Turns button presses on an NPC's panel into orders. Init must run first, since it finds the
 * camera and the controller that the handlers use. Walking and stopping go to the controller as a
 * status, fighting goes through the owner's interface, and deleting goes to the equipment system.
 * Steering connects the NPC's inputs, the shared on-screen controls and the camera rig. The
 * handlers test their references, so an owner without an NPC controller can still use the attack
 * and delete buttons.
 */
#include "game/npc/npc_controller_ui.h"

#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/npc_third_person_controller.h"
#include "game/npc/turn_to_camera.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/services/f_analytics.h"

namespace game {

// A null owner leaves the controller empty, and the walk, stop and steer buttons then give no
// order.
void NPCControllerUI::Init(IEqInit* _eqInit) {
  mainCamera = engine::Camera::main();
  eqInit = _eqInit;
  engine::GameObject* owner = _eqInit ? _eqInit->GetGameObject() : nullptr;
  npcController = owner ? owner->GetComponent<NPCController>() : nullptr;
  Show(false);
}

void NPCControllerUI::Show(bool show) {
  if (engine::GameObject* buttons = content.Get()) buttons->SetActive(show);
}

void NPCControllerUI::Update() {
  // Turns the panel on one frame in kTurnToCameraFrames. That constant must be above 1, since a
  // remainder by 1 is 0 and would never match.
  if (engine::Time::frameCount() % kTurnToCameraFrames == 1) TurnToCamera(transform(), mainCamera.Get());
}

void NPCControllerUI::MoveForward() {
  if (NPCController* npc = npcController.Get()) {
    engine::Log::Info("MoveForward pressed");
    npc->SetStatus(NPCStatus::MoveForward);
  }
  Show(false);
}

void NPCControllerUI::Attack() {
  if (IEqInit* owner = eqInit.Get()) owner->SetEnemyStatus();
  Show(false);
}

void NPCControllerUI::Stop() {
  if (NPCController* npc = npcController.Get()) {
    engine::Log::Info("Stop pressed");
    npc->SetStatus(NPCStatus::Stop);
  }
  Show(false);
}

// Steering and cut-off fragments are dealt with before DestroyItem, because both are reached
// through the NPC that the call removes. Without the equipment system nothing is destroyed except
// the fragments.
void NPCControllerUI::DeleteItem() {
  IEqInit* owner = eqInit.Get();
  if (NPCController* npc = npcController.Get()) {
    GameManager* hub = GameManager::Instance.Get();
    if (hub && hub->controlledNPC.Get() == npc)
      if (UICanvasControllerInp* controls = hub->uiCanvasControllerInp.Get()) controls->SetControlNPC(false);
    if (NPCRagdollDismember* body = npc->npcRagdollDismember.Get())
      for (engine::GameObject* fragment : body->FragmentObjects()) engine::Object::Destroy(fragment);
  }
  Show(false);
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  if (owner && ext) ext->DestroyItem(owner->GetPassport());
}

// Inputs and camera are connected before the controls are switched on, so the first steering input
// already belongs to this NPC. A missing hub, rig or controls object skips its own step, and the
// NPC is still put under control.
void NPCControllerUI::PlayByNPC() {
  NPCController* npc = npcController.Get();
  if (!npc) return;
  if (FAnalytics* analytics = FAnalytics::Instance.Get(); analytics && npc->pass)
    analytics->LogEvent("GET_NPC_Control", "title", std::string(ToString(npc->pass->equipmentType)));
  GameManager* hub = GameManager::Instance.Get();
  UICanvasControllerInp* controls = hub ? hub->uiCanvasControllerInp.Get() : nullptr;
  if (controls) controls->brevantInputs = npc->_input;
  if (auto* rig = hub ? dynamic_cast<engine::CameraRig*>(hub->cameraRig.Get()) : nullptr) {
    NPCThirdPersonController* motor = npc->_npcThirdPersonController.Get();
    engine::GameObject* target = motor ? motor->cameraTarget.Get() : nullptr;
    // The rig follows the motor's camera target, or the NPC's root when there is none.
    rig->SetFollow(target ? target->transform() : npc->transform());
    rig->cameraDistance = kSteerCameraDistance;
  }
  if (controls) controls->SetControlNPC(true);
  if (DragRagDoll* drag = hub ? hub->DragRagDoll.Get() : nullptr) drag->SetEnabled(false);
  npc->ControlNPC(true);
  Show(false);
}

void NPCControllerUI::Reflect(engine::TypeBuilder<NPCControllerUI>& t) {
  using U = NPCControllerUI;
  // These strings are the lookup names; renaming a member here breaks whatever refers to it by the
  // old name.
  t.Field("mainCamera", &U::mainCamera)
      .Field("content", &U::content)
      .Method("MoveForward", &U::MoveForward)
      .Method("Attack", &U::Attack)
      .Method("Stop", &U::Stop)
      .Method("DeleteItem", &U::DeleteItem)
      .Method("PlayByNPC", &U::PlayByNPC)
      .Method("Show", &U::Show);
}

}  // namespace game
