/*
 * Turns touches into camera movement and fires the selected weapon into the view. In Update a
 * one-finger swipe sets a ground destination through SetDestination, which MoveRig approaches for
 * moveTime seconds, while a two-finger pinch changes the height at once. Both move the rig, and
 * SyncMainCamera copies its pose to the main camera when nothing is being followed. Control
 * changes, opened views and popup notices start Pause, which shuts the gestures off through isInit
 * for a short time. FireCameraPressed works apart from the gestures and their pause.
 */
#include "game/play/swipe_input.h"

#include <cmath>

#include "engine/content/instantiate.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/npc_controller.h"
#include "game/play/vexor_projectile_script.h"
#include "game/services/popup_base.h"
#include "game/services/popup_manager.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/ui_view.h"

namespace game {

using namespace engine;

namespace {

DragRagDoll* Dragging() {
  GameManager* hub = GameManager::Instance.Get();
  return hub ? hub->DragRagDoll.Get() : nullptr;
}

}  // namespace

// Each subscription here needs its matching Remove in OnDisable, or notices would go on reaching a
// disabled object.
void SwipeInput::OnEnable() {
  BottomInventoryItemUI::SetCurrentBottomEquipment.Add(this, &SwipeInput::SetCurrentBottomEquipment);
  NPCController::isUnderControl.Add(this, &SwipeInput::IsUnderControl);
  PopupManager::PopupOpen.Add(this, &SwipeInput::OnPopupOpen);
  UIView::onSimpleViewOpened.Add(this, &SwipeInput::IsUnderControl);
  SceneManager::sceneLoaded().Add(this, &SwipeInput::OnSceneLoaded);
}

void SwipeInput::OnDisable() {
  BottomInventoryItemUI::SetCurrentBottomEquipment.Remove(this, &SwipeInput::SetCurrentBottomEquipment);
  NPCController::isUnderControl.Remove(this, &SwipeInput::IsUnderControl);
  PopupManager::PopupOpen.Remove(this, &SwipeInput::OnPopupOpen);
  UIView::onSimpleViewOpened.Remove(this, &SwipeInput::IsUnderControl);
  SceneManager::sceneLoaded().Remove(this, &SwipeInput::OnSceneLoaded);
}

Transform* SwipeInput::rig() const {
  GameObject* cam = FollowCamera.Get();
  // Without a FollowCamera the component's own transform serves as the rig.
  return cam ? cam->transform() : transform();
}

bool SwipeInput::FreeCamera() const {
  GameObject* cam = FollowCamera.Get();
  CameraRig* follow = cam ? cam->GetComponent<CameraRig>() : nullptr;
  return !follow || !follow->follow();
}

void SwipeInput::SyncMainCamera() {
  Camera* main = Camera::main();
  Transform* r = rig();
  // Copying is skipped when the rig is the main camera itself, or when the camera rig has
  // something to follow.
  if (!main || main->transform() == r || !FreeCamera()) return;
  main->transform()->SetPositionAndRotation(r->position(), r->rotation());
}

void SwipeInput::OnStart() {
  // A pinch needs two fingers reported at the same time.
  Input::SetMultiTouchEnabled(true);
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  if (EquipmentControllerExtensions* items = eq ? eq->equipmentControllerExt.Get() : nullptr)
    SetCurrentBottomEquipment(items->GetEquipmentByType(EquipmentType::Hand));
  // The level's camera is where the rig starts, so the first swipe moves on from the view shown.
  Camera* main = Camera::main();
  Transform* r = rig();
  if (main && main->transform() != r && FreeCamera())
    r->SetPositionAndRotation(main->transform()->position(), main->transform()->rotation());
  // Makes the rig its own destination, so an easing step before the first swipe leaves it in
  // place.
  targetPosition = r->position();
  isInit = true;
}

void SwipeInput::SetCurrentBottomEquipment(PassportPtr pass) { currentEquipment = std::move(pass); }

// The flag is ignored: taking control and giving it up both pause the gestures.
void SwipeInput::IsUnderControl(bool) { StartCoroutine(Pause()); }

void SwipeInput::OnPopupOpen(bool open) { IsUnderControl(open); }

// Asked of the queue itself: a popup that lets the queue go on as it opens reports closed before
// it is told open, so counting the open and close notices would leave the gestures off for good.
bool SwipeInput::popupOpen() const {
  GameManager* hub = GameManager::Instance.Get();
  PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
  PopUpBase* view = popups ? popups->openView() : nullptr;
  // A MiddleTip popup does not count as open, so gestures go on beneath it.
  return view && view->GetPopupType() != PopupType::MiddleTip;
}

Routine SwipeInput::Pause() {
  isInit = false;
  co_await WaitForSeconds(kPauseSeconds);
  isInit = true;
  // A start time of 0 closes the easing window once the game has run longer than moveTime, and the
  // destination is reset to where the rig stands. Together they keep a swipe from before the pause
  // from resuming.
  startTime = 0;
  targetPosition = rig()->position();
}

void SwipeInput::OnSceneLoaded(Scene scene, LoadSceneMode) {
  if (scene.name() == "Level3")
    maxPos = Rect(-30, -30, 30, 20);
  else
    maxPos = Rect(-900, -900, 900, 900);
}

void SwipeInput::Update() {
  // Returning here also skips MoveRig, so a movement under way halts while a popup is open or the
  // pause lasts.
  if (!isInit || popupOpen()) return;
  DragRagDoll* drag = Dragging();
  const int touches = Input::touchCount();
  if (touches > 0 && drag && drag->IsPointerOverUIElement()) return;
  if (touches == 1) {
    const Touch touch = Input::GetTouch(0);
    if (touch.phase == TouchPhase::Began) {
      initialTouch = touch;
      touchDragged_ = false;
    }
    // A finger that has dragged something stays a drag after it lets go (an item handed to an
    // NPC mid-move), so the rest of its way never swings the camera.
    if (drag && drag->currentDraggingState != DragRagDoll::DraggingState::None) touchDragged_ = true;
    if (touch.phase == TouchPhase::Moved && !touchDragged_) {
      const float dx = touch.position.x - initialTouch.position.x;
      const float dy = touch.position.y - initialTouch.position.y;
      // The offset is measured from where the finger came down, not from the last frame. Moves of
      // 30 across and -25 up add to 55, which must exceed minSwipeDistance. The signs are reversed
      // so that the ground appears to go with the finger.
      if (std::fabs(dx) + std::fabs(dy) > minSwipeDistance) SetDestination(-dx, -dy);
    }
  } else if (touches == 2 && !GameManager::isUnderControl) {
    Pinch(Input::GetTouch(0), Input::GetTouch(1));
  }
  // Stands outside the touch branches so the rig keeps gliding after the finger is lifted, until
  // moveTime has passed since the last SetDestination.
  if (Time::time() - startTime < moveTime) MoveRig();
}

void SwipeInput::Pinch(const Touch& t0, const Touch& t1) {
  // Taking away each finger's last movement gives the previous gap. Fingers going from 200 to 260
  // apart yield -60, which lowers the rig when TouchZoomSpeed is positive; closing them raises it.
  const float before = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).magnitude();
  const float now = (t0.position - t1.position).magnitude();
  ChangeHeight(before - now, TouchZoomSpeed);
}

void SwipeInput::SetDestination(float sx, float sy) {
  startTime = Time::time();
  Transform* r = rig();
  const Vector3 right = r->right(), forward = r->forward();
  // Only the horizontal parts of the axes are used, and they are not normalised. With the rig
  // pitched 60 degrees down, its forward axis has a horizontal length of 0.5, so a vertical swipe
  // moves it half as far as a level view would.
  const Vector3 step(right.x * sx + forward.x * sy, 0, right.z * sx + forward.z * sy);
  targetPosition = r->position() + step * swipeSpeed;
}

void SwipeInput::MoveRig() {
  Transform* r = rig();
  const Vector3 at = r->position();
  const float margin = at.y * 4 / 7;
  // The rectangle holds limits, not a size: its width and height fields are the greatest x and z.
  // For Level3 that means x from -30 to 30 and z from -30 to 20.
  const float minX = maxPos.x, minZ = maxPos.y, maxX = maxPos.width, maxZ = maxPos.height;
  // A rig beyond an edge has its destination on that axis replaced by a point inside, further in
  // the higher it stands. At height 14 the margin is 8, so a rig past x = -30 heads for -22.
  if (at.x < minX) targetPosition.x = minX + margin;
  if (at.x > maxX) targetPosition.x = maxX - margin;
  if (at.z < minZ) targetPosition.z = minZ + margin;
  if (at.z > maxZ) targetPosition.z = maxZ - margin;
  // The step is a share of the distance still left, so the movement slows as it nears the
  // destination. With moveTime 0.5 and a frame of 0.02 seconds it is 4 percent; the clamp stops a
  // long frame from overshooting.
  const float t = MathF::Clamp01(Time::deltaTime() / moveTime);
  // Only the ground position eases; the height is the pinch's.
  Vector3 next = Vector3::Lerp(at, targetPosition, t);
  next.y = at.y;
  r->SetPosition(next);
  SyncMainCamera();
}

void SwipeInput::ChangeHeight(float value, float speed) {
  Transform* r = rig();
  GameObject* cam = FollowCamera.Get();
  CameraRig* follow = cam ? cam->GetComponent<CameraRig>() : nullptr;
  // The camera keeps looking at the point its follow distance ahead while it rises or sinks.
  const Vector3 from = r->position();
  const Vector3 focus = from + r->forward() * (follow ? follow->cameraDistance : 0.0f);
  const float h = MathF::Clamp(from.y + value * speed, cameraMinHeight, cameraMaxHeight);
  const Vector3 to(from.x, h, from.z);
  const Vector3 look = focus - to;
  // Without a camera rig there is no focus point and the rotation is kept. It is also kept when
  // the focus almost coincides with the new position, as so short a vector gives no usable
  // direction.
  r->SetPositionAndRotation(to, follow && look.sqrMagnitude() > 1e-6f ? Quaternion::LookRotation(look) : r->rotation());
  if (follow) follow->cameraDistance = MathF::Clamp(h + value * speed, cameraMinHeight + 3, cameraMaxHeight + 3);
  SyncMainCamera();
}

void SwipeInput::FireCameraPressed() {
  const PassportPtr weapon = currentEquipment;
  // The hand, which OnStart selects as the first item, has no shot.
  if (!weapon || weapon->equipmentType == EquipmentType::Hand) return;
  GameManager* hub = GameManager::Instance.Get();
  std::shared_ptr<Template> tmpl;
  if (hub)
    for (const auto& entry : hub->projectiles)
      if (auto t = entry.Get(); t && t->name() == weapon->eqSer.EffectName) {
        tmpl = std::move(t);
        break;
      }
  if (!tmpl) {
    Log::Error("SwipeInput: no projectile template named \"{}\" for {}", weapon->eqSer.EffectName,
               ToString(weapon->equipmentType));
    return;
  }
  Transform* from = firePoint.Get() ? firePoint.Get() : rig();
  GameObject* shot = Instantiate(tmpl, from->position(), Quaternion::identity);
  Camera* cam = Camera::main();
  if (!shot || !cam) return;
  RaycastHit hit;
  // Without a hit the shot stays at the fire point and ends itself after its lifetime.
  if (!Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit, kShotReach, ~0)) return;
  // The turn has to come before the push, because the force is applied along the shot's forward
  // axis.
  shot->transform()->LookAt(hit.point);
  if (auto* body = shot->GetComponent<Rigidbody>()) body->AddForce(shot->transform()->forward() * weapon->eqSer.itemSpeed);
  if (auto* projectile = shot->GetComponent<VexorProjectileScript>()) {
    // The weapon is set first, so it is already in place when Init runs.
    projectile->currentWeapon = weapon;
    projectile->Init();
    projectile->SetScale(Vector3(0.25f, 0.25f, 0.25f));
  }
}

void SwipeInput::Reflect(TypeBuilder<SwipeInput>& t) {
  using S = SwipeInput;
  t.Field("FollowCamera", &S::FollowCamera)
      .Field("firePoint", &S::firePoint)
      .Field("TouchZoomSpeed", &S::TouchZoomSpeed)
      .Field("cameraMinHeight", &S::cameraMinHeight)
      .Field("cameraMaxHeight", &S::cameraMaxHeight)
      .Field("maxPos", &S::maxPos)
      .Field("minSwipeDistance", &S::minSwipeDistance)
      .Field("startTime", &S::startTime)
      .Field("swipeSpeed", &S::swipeSpeed)
      .Field("moveTime", &S::moveTime)
      .Method("FireCameraPressed", &S::FireCameraPressed);
}

}  // namespace game
