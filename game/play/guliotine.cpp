/*
 * Runs a cycle from Ready through Loaded and Pushed back to Ready. A trigger contact starts
 * Loading, which creates drag joints for the NPC's remaining parts and pulls the body into place;
 * Apply then starts the blade, and the completion callbacks of the two tweens lead through
 * BladeDown to BladeUp. The NPC, the joints and the blade can each vanish during a wait, so they
 * are kept as weak-style references and looked up again after it. The holding_ flag tells
 * OnDestroy whether there is an NPC to release.
 */
#include "game/play/guliotine.h"

#include <algorithm>

#include "engine/content/instantiate.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/tween/shortcuts.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/ragdoll_push_and_get_up.h"
#include "game/play/guillotine_ui.h"

namespace game {

using engine::HumanoidBone;
using engine::Log;
using engine::Vector3;

namespace {

DragRagDoll* DragController() {
  GameManager* hub = GameManager::Instance.Get();
  return hub ? hub->DragRagDoll.Get() : nullptr;
}

/// The parts body's bone of a tracked part; none when the part is not tracked.
engine::Transform* PartBone(NPCRagdollDismember* body, HumanoidBone part) {
  for (const NPCRagdollDismember::HumanBodyBone& entry : body->humanBodyBones)
    if (entry.humanBodyBones == part) return entry.bone.Get();
  return nullptr;
}

}  // namespace

void Guliotine::Init(std::shared_ptr<EquipmentPassport> _passport) {
  passport = std::move(_passport);
  if (GuillotineUI* ui = guillotineUi.Get()) ui->Init(passport, this);
  if (engine::Transform* blade = movingPart.Get()) {
    startPos = blade->position();
    startLocalPos_ = blade->localPosition();
  }
  Log::Info("Inited");
}

void Guliotine::Update() {
  // The key snaps the existing attach points to their hold points in whatever state the guillotine
  // is.
  if (engine::Input::GetKeyDown(engine::KeyCode::X)) PlaceAttachPoints();
}

void Guliotine::OnTriggerEnter(engine::Collider* other) {
  // Only Ready accepts an NPC, so further contacts while one is loaded or the blade is moving are
  // ignored.
  if (state != GuliotineState::Ready || !other) return;
  NPCController* npc = other->gameObject()->GetComponent<NPCController>();
  // A body it has already beheaded can slide back into the trigger; only the living are loaded.
  if (!npc || (npc->pass && npc->pass->eqSer.isDead)) return;
  npcController = npc;
  // The user lets go of an NPC dragged in.
  if (DragRagDoll* drag = DragController(); drag && drag->currentDraggingState == DragRagDoll::DraggingState::DraggingObject)
    drag->ChangeState(DragRagDoll::DraggingState::StopDragging, nullptr);
  StartCoroutine(Loading(engine::Ref<NPCController>(npc)));
}

NPCController* Guliotine::LiveNpc() {
  NPCController* npc = npcController.Get();
  // The flag limits the warning to one per load, although several steps ask for the NPC; Loading
  // clears it for the next one.
  if (!npc && !npcGoneLogged_) {
    npcGoneLogged_ = true;
    Log::Warning("{}: the NPC it holds is gone; its steps are skipped", gameObject()->name());
  }
  return npc;
}

void Guliotine::DestroyAttachPoints() {
  for (const engine::Ref<DraggingAttachPoint>& point : _draggingAttachPoint)
    if (DraggingAttachPoint* p = point.Get()) engine::Object::Destroy(p->gameObject());
  _draggingAttachPoint.clear();
}

engine::Routine Guliotine::Loading(engine::Ref<NPCController> npcRef) {
  // Joints left from the previous NPC are removed here, not in BladeUp. The list must start empty,
  // because its indices have to match those of the local bodies list below.
  DestroyAttachPoints();
  holding_ = false;
  npcGoneLogged_ = false;
  if (GuillotineUI* ui = guillotineUi.Get()) ui->Show(true);
  // Only BladeUp sets Ready again. If the routine stops early, the state stays Loaded and the
  // blade still has to run its cycle before another NPC is accepted.
  state = GuliotineState::Loaded;
  HoldStill(true);
  co_await engine::WaitForSeconds(kLoadDelay);

  npcController = npcRef;
  NPCController* npc = LiveNpc();
  if (!npc) co_return;
  // The setting is saved before it is switched off, and holding_ is raised only afterwards, so
  // OnDestroy never writes back a value that was not read from this NPC.
  savedAllowFreeDismember_ = npc->allowFreeDismember;
  npc->allowFreeDismember = false;
  holding_ = true;
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  NPCRagdollDismember* parts = npc->npcRagdollDismember.Get();
  DragRagDoll* drag = DragController();
  std::shared_ptr<engine::Template> attachTemplate = drag ? drag->AttachGO.Get() : nullptr;
  if (!attachTemplate) Log::Error("{}: no attach-point template on the drag controller; the NPC is not held", gameObject()->name());
  for (HumanoidBone bone : _humanBodyBoneses) {
    // Skipped parts leave no gap, so an index means order of creation and not a fixed bone. A
    // complete body gives head 0 and spine 1; without the head, the spine becomes 0 and the right
    // lower leg 1.
    if (!parts || !attachTemplate || !parts->IsWhole(bone)) continue;
    engine::Transform* dummy = parts->GetDummyBone(bone);
    engine::Rigidbody* body = dummy ? dummy->gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) continue;
    engine::GameObject* made = engine::Instantiate(attachTemplate, transform());
    DraggingAttachPoint* point = made ? made->GetComponent<DraggingAttachPoint>() : nullptr;
    if (!point) {
      Log::Error("{}: the attach-point template has no DraggingAttachPoint", gameObject()->name());
      if (made) engine::Object::Destroy(made);
      continue;
    }
    // Both lists grow together, and only after every check has passed, so entry i of each belongs
    // to the same part.
    bodies.emplace_back(body);
    _draggingAttachPoint.emplace_back(point);
  }
  co_await engine::WaitForEndOfFrame();

  // Only the second part is held: the spine, or the right lower leg once the head is off.
  if (_draggingAttachPoint.size() < 2) co_return;
  // Everything is fetched again after the wait, since any of these objects may have been destroyed
  // meanwhile.
  npc = LiveNpc();
  DraggingAttachPoint* point = _draggingAttachPoint[1].Get();
  engine::Rigidbody* held = bodies[1].Get();
  if (!npc || !point || !held) co_return;
  // The drag starts at the body's present position, so the joint begins without an offset; moving
  // the point to the bench after the delay is what draws the body there.
  const Vector3 at = held->transform()->position();
  point->transform()->SetPosition(at);
  point->ConnectedBone = held;
  point->ragdoll = npc->ragdollKit;
  point->StartDragging(at);
  npc->SetStatus(NPCStatus::Dragging);
  if (RagdollPushAndGetUp* push = npc->ragdollPushAndGetUp.Get()) push->EnableRagDoll();
  co_await engine::WaitForSeconds(kHoldDelay);

  point = _draggingAttachPoint[1].Get();
  engine::Transform* target = dragPoint.size() > 1 ? dragPoint[1].Get() : nullptr;
  if (!point || !target || !LiveNpc()) co_return;
  point->transform()->SetPosition(target->position());
  point->transform()->SetLocalEulerAngles(target->localEulerAngles());
  co_await engine::WaitForEndOfFrame();
}

void Guliotine::PlaceAttachPoints() {
  // Points and targets are paired by index up to the shorter list; surplus entries stay where they
  // are.
  for (size_t i = 0; i < _draggingAttachPoint.size() && i < dragPoint.size(); ++i) {
    DraggingAttachPoint* point = _draggingAttachPoint[i].Get();
    engine::Transform* target = dragPoint[i].Get();
    if (!point || !target) continue;
    point->transform()->SetPosition(target->position());
    point->transform()->SetLocalEulerAngles(target->localEulerAngles());
  }
}

void Guliotine::Apply() {
  if (state != GuliotineState::Loaded) return;
  engine::Transform* blade = movingPart.Get();
  if (!blade) {
    Log::Error("{}: no blade to drop", gameObject()->name());
    return;
  }
  // Leaving Loaded before the tween starts makes a second press during the drop do nothing.
  state = GuliotineState::Pushed;
  engine::Ref<Guliotine> self(this);
  // The blade runs along the frame's posts, in the frame's space: the guillotine may have been placed,
  // pushed or tilted since Init.
  engine::TweenLocalMove(blade, blade->localPosition() - Vector3(0, kDrop, 0), kDropTime).OnComplete([self] {
    if (Guliotine* g = self.Get()) g->BladeDown();
  });
}

void Guliotine::BladeDown() {
  // The hit is applied only while the head is still on. The blade rises whether or not there was
  // an NPC to hit.
  if (NPCController* npc = LiveNpc())
    if (NPCRagdollDismember* parts = npc->npcRagdollDismember.Get(); parts && parts->IsWhole(HumanoidBone::Head))
      parts->ApplyHit(PartBone(parts, HumanoidBone::Head));
  engine::Transform* blade = movingPart.Get();
  if (!blade) return;
  engine::Ref<Guliotine> self(this);
  engine::TweenLocalMove(blade, startLocalPos_, kRiseTime).OnComplete([self] {
    if (Guliotine* g = self.Get()) g->BladeUp();
  });
}

void Guliotine::HoldStill(bool still) {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  // The comparison keeps a repeated call from saving the forced kinematic state as the original.
  // For a body that was not kinematic, the first call stores false; a second one would store true
  // and leave it frozen after release.
  if (!body || still == heldStill_) return;
  if (still) {
    wasKinematic_ = body->isKinematic();
    body->SetIsKinematic(true);
  } else {
    body->SetIsKinematic(wasKinematic_);
  }
  heldStill_ = still;
}

void Guliotine::BladeUp() {
  // The guillotine is freed before the NPC is looked up, so it can be used again even if the NPC
  // has disappeared.
  state = GuliotineState::Ready;
  HoldStill(false);
  NPCController* npc = LiveNpc();
  if (!npc) return;
  // Cleared before the death starts, so that destroying the guillotine during it does not set the
  // dying NPC back to Idle.
  holding_ = false;
  // Run by the NPC itself, so the death completes even when the guillotine goes first.
  npc->StartCoroutine(npc->DeathEvent(false));
}

void Guliotine::OnDestroy() {
  // Acts only if the guillotine goes while it still holds an NPC. The joints are let go first,
  // whatever became of the NPC; status and dismember setting are then restored only for one that
  // is not dead.
  if (!holding_) return;
  holding_ = false;
  for (const engine::Ref<DraggingAttachPoint>& point : _draggingAttachPoint)
    if (DraggingAttachPoint* p = point.Get()) p->StopDragging();
  NPCController* npc = npcController.Get();
  if (!npc || (npc->pass && npc->pass->eqSer.isDead)) return;
  npc->SetStatus(NPCStatus::Idle);
  npc->allowFreeDismember = savedAllowFreeDismember_;
}

void Guliotine::Reflect(engine::TypeBuilder<Guliotine>& t) {
  using G = Guliotine;
  t.Field("dragPoint", &G::dragPoint)
      .Field("movingPart", &G::movingPart)
      .Field("guillotineUi", &G::guillotineUi);
}

}  // namespace game
