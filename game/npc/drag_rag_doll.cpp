/*
 * Runs the pointer's drag as a state machine: each frame handles a press, then moves what is
 * carried, then handles a release. Press finds the object under the pointer by layer and passes
 * its record to ChangeState, which stores the grab and starts the follow-up. Items are carried at
 * once, while NPC-category records first wait in a delayed routine, so that a short tap can open
 * the panel instead. ChangeState, the routines and Carry share currentDraggingState and the
 * grabbed fields, so a routine must check them again after its wait. Init has to be called before
 * anything is processed.
 */
#include "game/npc/drag_rag_doll.h"

#include <stdexcept>

#include "engine/content/instantiate.h"
#include "engine/core/layers.h"
#include "engine/input/input.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/i_eq_init.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/npc_controller.h"
#include "game/npc/ragdoll_push_and_get_up.h"

namespace game {

using engine::GameObject;
using engine::Input;
using engine::LayerMask;
using engine::Log;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using State = DragRagDoll::DraggingState;

namespace {

/// A failed lookup inside the frame's processing; the frame's guard logs it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

/// The NPC a dummy collider belongs to, through its dummy root's marker.
NPCController* NpcOfDummy(const engine::Collider* c) {
  // Null covers both a collider without a marker and a marker whose owner is not an NPCController.
  engine::DummyRootMarker* marker = engine::DummyRootMarker::FindFrom(c->transform());
  return marker ? dynamic_cast<NPCController*>(marker->owner.Get()) : nullptr;
}

/// The nearest hit along `ray` on `layer` whose collider `accept` takes; drag queries never hit
/// triggers (an NPC's own trigger and capsule wrap its bones).
template <class Accept>
bool FirstHit(const engine::Ray& ray, std::string_view layer, RaycastHit& out, Accept accept) {
  // `out` is written on success only, so a failed query leaves the caller's earlier hit as it was.
  for (const RaycastHit& hit : Physics::RaycastAll(ray, DragRagDoll::kRayLength, LayerMask::GetMask({layer}),
                                                   engine::TriggerPolicy::Ignore)) {
    if (hit.collider && accept(hit.collider)) {
      out = hit;
      return true;
    }
  }
  return false;
}

// False for a null record as well, so callers need no check of their own.
bool IsNpcRecord(const DragRagDoll::PassportPtr& p) { return p && p->equipmentCategory == EquipmentCategory::NPC; }

}  // namespace

// A value outside the enumerators gives an empty text.
std::string_view ToString(State state) {
  switch (state) {
    case State::None: return "None";
    case State::StartDraggingObject: return "StartDraggingObject";
    case State::StartDragNPC: return "StartDragNPC";
    case State::DraggingObject: return "DraggingObject";
    case State::ApplyWeapon: return "ApplyWeapon";
    case State::StopDragging: return "StopDragging";
    case State::ShowUI: return "ShowUI";
  }
  return "";
}

// Creates the one attach point that all NPC drags share and keeps it across scene loads. If this
// fails, items and creatures can still be carried, but EnableDragNPC gives up for want of an
// attach point.
void DragRagDoll::Awake() {
  _camera = gameObject()->GetComponent<engine::Camera>();
  if (!AttachGO) {
    Log::Error("DragRagDoll: no attach point template (AttachGO); NPCs cannot be dragged");
    return;
  }
  GameObject* attach = engine::Instantiate(AttachGO.Get());
  if (!attach) return;
  engine::Object::KeepAcrossScenes(attach);
  _draggingAttachPoint = attach->GetComponent<DraggingAttachPoint>();
  if (!_draggingAttachPoint) Log::Error("DragRagDoll: the attach point template {} has no DraggingAttachPoint", attach->name());
}

void DragRagDoll::Init() { isInit = true; }

// May return null when there is no main camera either; Press and Carry then end the frame's
// processing through Fail.
engine::Camera* DragRagDoll::ActiveCamera() const {
  if (engine::Camera* own = _camera.Get()) return own;
  return engine::Camera::main();
}

void DragRagDoll::Update() {
  // The drag state is left as it is while control is taken away, so a release in that time is not
  // seen here; the delayed routines check the button themselves for that reason.
  if (!isInit || GameManager::isUnderControl) return;
  try {
    ProcessDrag();
  } catch (const std::exception& e) {
    Log::Warning("DragRagdoll Exception: {}", e.what());
  } catch (...) {
    Log::Warning("DragRagdoll Exception");
  }
}

// Carry runs before the release check, so on the last frame the object is still moved to the
// pointer before it is let go.
void DragRagDoll::ProcessDrag() {
  Press();
  Carry();
  // With the default 0.2 s, a press at 5.00 released at 5.15 opens the panel, and one released at
  // 5.25 just returns to None. Once the drag has started, at about 5.30, the state is
  // DraggingObject and a release drops the body. In the other states a release does nothing.
  if (Input::GetMouseButtonUp(0)) {
    if (currentDraggingState == State::DraggingObject) {
      ChangeState(State::StopDragging, nullptr);
    } else if (currentDraggingState == State::StartDragNPC) {
      // A release ends a grab that is still starting: a tap opens the panel, a longer press nothing.
      if (engine::Time::time() - timePress < timePressDelay)
        ChangeState(State::ShowUI, nullptr);
      else
        ChangeState(State::None, nullptr);
    }
  }
}

void DragRagDoll::Press() {
  if (!Input::GetMouseButtonDown(0)) return;
  if (currentDraggingState != State::None || IsPointerOverUIElement()) {
    // A second press lets go of what is carried; anything still starting is simply dropped.
    if (currentDraggingState == State::DraggingObject)
      ChangeState(State::StopDragging, nullptr);
    else
      ChangeState(State::None, nullptr);
    return;
  }
  engine::Camera* cam = ActiveCamera();
  if (!cam) Fail("no camera");
  // A dummy press fills draggingBone and a parts press fills draggingBoneStr. Both are cleared
  // first, so that EnableDragNPC never hands the attach point a bone from an earlier press.
  draggingBone.Reset();
  draggingBoneStr.clear();
  const engine::Ray ray = cam->ScreenPointToRay(Input::mousePosition());
  const auto any = [](const engine::Collider*) { return true; };

  RaycastHit hit;
  // Items come first: a draggable item under the pointer is taken even if a body lies in front of
  // it, since each layer has its own query.
  if (FirstHit(ray, "Draggable", hit, any)) {
    Equipment* eq = hit.collider->gameObject()->GetComponent<Equipment>();
    if (!eq || !eq->equipment) Fail("pressed " + hit.collider->gameObject()->name() + " holds no item record");
    Log::Info("Start dragging {}", hit.collider->gameObject()->name());
    ChangeState(State::StartDraggingObject, eq->equipment);
    return;
  }

  // A hit on a dummy does not end the search. A parts body or NonNPC object under the same pointer
  // replaces the grab, and because each grab raises grabSerial_, the wait begun for the earlier
  // one no longer matches. The flag only keeps such a press from closing the panels below.
  bool grabbed = false;
  if (FirstHit(ray, "RagdollDummy", hit, [](const engine::Collider* c) { return engine::DummyRootMarker::FindFrom(c->transform()) != nullptr; })) {
    NPCController* npc = NpcOfDummy(hit.collider);
    if (!npc) Fail("pressed dummy " + hit.collider->gameObject()->name() + " has no NPC");
    draggingBone = hit.collider->attachedRigidbody();
    dragPoint = hit.point;
    ChangeState(State::StartDraggingObject, npc->pass);
    grabbed = true;
  }
  if (FirstHit(ray, "RagdollParts", hit, [](const engine::Collider* c) { return c->GetComponentInParent<NPCController>(true) != nullptr; })) {
    NPCController* npc = hit.collider->GetComponentInParent<NPCController>(true);
    draggingBoneStr = hit.collider->gameObject()->name();
    dragPoint = hit.point;
    ChangeState(State::StartDraggingObject, npc->pass);
    grabbed = true;
  }
  if (FirstHit(ray, "NonNPC", hit, any)) {
    IEqInit* init = hit.collider->gameObject()->GetComponent<IEqInit>();
    if (!init) Fail("pressed " + hit.collider->gameObject()->name() + " has no IEqInit");
    draggingBoneStr = hit.collider->gameObject()->name();
    dragPoint = hit.point;
    ChangeState(State::StartDraggingObject, init->GetPassport());
    return;
  }
  if (grabbed) return;

  // A press on empty space closes every living NPC's panel.
  EnvObjectManager* registry = EnvObjectManager::Instance.Get();
  if (!registry) return;
  // Loops over a copy, so the registry's list may change during ShowUIControls without disturbing
  // the iteration.
  const EnvObjectManager::PassportList records = registry->scenePassports;
  for (const PassportPtr& p : records) {
    if (!IsNpcRecord(p) || p->eqSer.isDead) continue;
    if (GameObject* go = p->gO.Get())
      if (IEqInit* init = go->GetComponent<IEqInit>()) init->ShowUIControls(false);
  }
}

void DragRagDoll::Carry() {
  // The references are checked too, because the grabbed object can be destroyed while it is being
  // carried.
  if (currentDraggingState != State::DraggingObject || !GrabbedGO || !grabbedPassport) return;
  engine::Camera* cam = ActiveCamera();
  if (!cam) Fail("no camera");
  const engine::Ray ray = cam->ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  // Only surfaces on the "Default" layer place the object; with none within the ray's length it
  // stays where it was.
  if (Physics::Raycast(ray, hit, kRayLength, LayerMask::GetMask({"Default"}), engine::TriggerPolicy::Ignore)) {
    // Pulls the object back from the surface along the view ray: a hit 20 units from the ray's
    // origin places it 13 units away.
    const Vector3 d = (hit.point - ray.origin).normalized();
    GrabbedGO->transform()->SetPosition(hit.point - d * kCarryOffset);
    // A carried body is placed each frame; it keeps no fall speed from the frames it was held.
    if (engine::Rigidbody* body = GrabbedRigidbody.Get(); body && body->gameObject() == GrabbedGO.Get() && !body->isKinematic()) {
      // During an NPC drag GrabbedGO is the attach point while GrabbedRigidbody is still the NPC's
      // own body, so the owner check above leaves the hanging body's motion alone.
      body->SetVelocity(Vector3::zero);
      body->SetAngularVelocity(Vector3::zero);
    }
  }
  // Neither an NPC nor a creature can be handed over as equipment.
  if (IsNpcRecord(grabbedPassport)) return;

  // An item carried over an NPC's body is offered to that NPC.
  if (FirstHit(ray, "RagdollDummy", hit, [](const engine::Collider* c) { return NpcOfDummy(c) != nullptr; })) {
    draggingBone = hit.collider->attachedRigidbody();
    dragPoint = hit.point;
    // The filter above accepted only colliders with an NPC, so this second lookup is not null.
    ChangeState(State::ApplyWeapon, NpcOfDummy(hit.collider)->pass);
  }
  // An accepted handover has changed the state to ApplyWeapon, which ends the step here. After a
  // refusal the item is still carried and is offered to a parts body under the pointer.
  if (currentDraggingState != State::DraggingObject) return;
  if (FirstHit(ray, "RagdollParts", hit, [](const engine::Collider* c) { return c->GetComponentInParent<NPCController>(true) != nullptr; })) {
    draggingBoneStr = hit.collider->gameObject()->name();
    dragPoint = hit.point;
    ChangeState(State::ApplyWeapon, hit.collider->GetComponentInParent<NPCController>(true)->pass);
  }
}

// Enters a state and runs its actions, some of which move straight on to another state. It does
// not check which state it comes from; that is up to the callers. `passport` is read for
// StartDraggingObject, as the record grabbed, and for ApplyWeapon, as the receiving NPC's record;
// the other states ignore it.
void DragRagDoll::ChangeState(DraggingState newState, PassportPtr passport) {
  switch (newState) {
    case State::StartDraggingObject: {
      GameObject* go = passport ? passport->gO.Get() : nullptr;
      // Thrown before any field of the grab is changed, so a record without an object leaves the
      // state and the previous grab untouched.
      if (!go) Fail("the pressed record has no real object");
      currentDraggingState = newState;
      ++grabSerial_;
      grabbedPassport = passport;
      GrabbedGO = go;
      GrabbedRigidbody = go->GetComponent<engine::Rigidbody>();
      Log::Info("{0} {1}", ToString(passport->equipmentType), go->name());
      if (IsNpcRecord(passport)) {
        // Taken for creatures as well as NPCs, since both wait in StartDragNPC, where the release
        // check measures the press.
        timePress = engine::Time::time();
        npcController = go->GetComponent<NPCController>();
        if (npcController)
          ChangeState(State::StartDragNPC, nullptr);
        else
          StartCoroutine(EnableDragNonNPC());
      } else {
        // Items have no tap action to wait for, so Carry already moves them in the frame of the
        // press.
        ChangeState(State::DraggingObject, nullptr);
      }
      return;
    }
    case State::StartDragNPC:
      currentDraggingState = newState;
      StartCoroutine(EnableDragNPC());
      return;
    case State::ApplyWeapon: {
      // One handover a frame, and only to an NPC that takes the item's category.
      if (applyWeaponFrame_ == engine::Time::frameCount()) return;
      GameObject* npcGo = passport ? passport->gO.Get() : nullptr;
      NPCController* npc = npcGo ? npcGo->GetComponent<NPCController>() : nullptr;
      if (!npc || !grabbedPassport) Fail("no NPC to hand the item to");
      // A refused item stays carried; it is offered again while it is over the NPC, so nothing is logged.
      if (!npc->SetCurrentEquipment(grabbedPassport)) return;
      Log::Info("Apply weapon {0}", ToString(grabbedPassport->equipmentType));
      // Recorded only once the NPC has accepted, so a refusal does not use up the frame's one
      // handover.
      applyWeaponFrame_ = engine::Time::frameCount();
      currentDraggingState = newState;
      // The item gives up its own rigidbody only after it was accepted; a refused one keeps it and
      // can still be dropped.
      if (GameObject* item = grabbedPassport->gO.Get())
        if (engine::Rigidbody* body = item->GetComponent<engine::Rigidbody>()) engine::Object::Destroy(body);
      // The state stays ApplyWeapon until the end of the frame, so a release in this same frame
      // does not also drop the item that was just handed over.
      StartCoroutine(ChangeStateDelay(State::None));
      return;
    }
    case State::StopDragging:
      currentDraggingState = newState;
      Log::Info("Stop dragging {0}", static_cast<bool>(npcController));
      // Replaces whatever velocity the body had, so it falls straight down and is not thrown by
      // the pointer's movement.
      if (engine::Rigidbody* body = GrabbedRigidbody.Get()) body->SetVelocity({0, -kReleaseFallSpeed, 0});
      // npcController is written only when an NPC-category record is grabbed and may still name an
      // earlier NPC while an item is carried; the record check keeps the attach point out of an
      // item's release.
      if (IsNpcRecord(grabbedPassport) && npcController)
        if (DraggingAttachPoint* attach = _draggingAttachPoint.Get()) attach->StopDragging();
      StartCoroutine(ChangeStateDelay(State::None));
      return;
    case State::ShowUI:
      currentDraggingState = newState;
      // Only a living NPC's panel opens.
      if (GameObject* go = GrabbedGO.Get(); go && grabbedPassport && !grabbedPassport->eqSer.isDead)
        if (IEqInit* init = go->GetComponent<IEqInit>()) init->ShowUIControls(true);
      // Opening the panel is a single action, so the state returns to None within the same call
      // and the next press starts a new grab.
      ChangeState(State::None, nullptr);
      return;
    // Only the state changes. The grabbed record and objects keep their last values until the next
    // grab overwrites them, so code that reads them must check the state first.
    case State::None:
    case State::DraggingObject:
      currentDraggingState = newState;
      return;
  }
}

bool DragRagDoll::IsPointerOverUIElement() {
  const int ui = LayerMask::NameToLayer("UI");
  // Every hit is examined, not just the first, so a "UI" element counts even behind elements of
  // other layers. Without an event system the list is empty and the answer is false.
  for (const engine::RaycastResult& r : GetEventSystemRaycastResults())
    if (r.gameObject && r.gameObject->layer() == ui) return true;
  return false;
}

std::vector<engine::RaycastResult> DragRagDoll::GetEventSystemRaycastResults() {
  std::vector<engine::RaycastResult> results;
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return results;
  engine::PointerEventData data;
  const Vector3 p = Input::mousePosition();
  data.position = {p.x, p.y};
  events->RaycastAll(data, results);
  return results;
}

engine::Routine DragRagDoll::EnableDragNPC() {
  const int serial = grabSerial_;
  // With the defaults this waits 0.3 s, which is 0.1 s past the longest tap, so a tap has been
  // settled by the time the drag begins.
  co_await engine::WaitForSeconds(timePressDelay + kDragStartSlack);
  // The press may have ended, been replaced by a newer grab or lost its NPC during the wait; in
  // each case this routine must not touch the state.
  if (serial != grabSerial_ || currentDraggingState != State::StartDragNPC || !npcController) co_return;
  // The button is read directly because Update may have been skipped when it was released.
  if (!Input::GetMouseButton(0)) {
    ChangeState(State::None, nullptr);
    co_return;
  }
  NPCController* npc = npcController.Get();
  DraggingAttachPoint* attach = _draggingAttachPoint.Get();
  if (!attach) {
    Log::Error("DragRagDoll: no attach point, the NPC {} is not dragged", npc->gameObject()->name());
    // Returning to None lets the next press start a new grab; in StartDragNPC it would only be
    // used to cancel.
    ChangeState(State::None, nullptr);
    co_return;
  }
  npc->SetStatus(NPCStatus::Dragging);
  // GrabbedGO still names the NPC's object here, so its ragdoll has to be switched on before the
  // reference moves to the attach point below.
  if (GameObject* go = GrabbedGO.Get())
    if (RagdollPushAndGetUp* push = go->GetComponent<RagdollPushAndGetUp>()) push->EnableRagDoll();
  // Depending on which body was pressed, either the bone or the name may be empty.
  attach->ConnectedBone = draggingBone;
  attach->ConnectedBoneStr = draggingBoneStr;
  attach->ragdoll = npc->gameObject()->GetComponent<engine::ProceduralRagdoll>();
  attach->StartDragging(dragPoint);
  // From here on Carry moves the attach point, and the NPC hangs from it.
  GrabbedGO = attach->gameObject();
  ChangeState(State::DraggingObject, nullptr);
}

engine::Routine DragRagDoll::EnableDragNonNPC() {
  const int serial = grabSerial_;
  // Set directly, because ChangeState would also start EnableDragNPC, which is meant for grabs
  // with an npcController.
  currentDraggingState = State::StartDragNPC;
  co_await engine::WaitForSeconds(timePressDelay + kDragStartSlack);
  if (serial != grabSerial_ || currentDraggingState != State::StartDragNPC) co_return;
  if (!Input::GetMouseButton(0)) {
    ChangeState(State::None, nullptr);
    co_return;
  }
  // GrabbedGO was not swapped, so Carry moves the creature's own object.
  ChangeState(State::DraggingObject, nullptr);
}

// Passes no record, so it suits only states that need none.
engine::Routine DragRagDoll::ChangeStateDelay(DraggingState state) {
  co_await engine::WaitForEndOfFrame();
  ChangeState(state, nullptr);
}

void DragRagDoll::Reflect(engine::TypeBuilder<DragRagDoll>& t) {
  // Only the template and the tap length come from content; the remaining fields are filled at run
  // time.
  t.Field("AttachGO", &DragRagDoll::AttachGO).Field("timePressDelay", &DragRagDoll::timePressDelay);
}

}  // namespace game
