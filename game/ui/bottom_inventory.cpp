/*
 * Runs the equipment bar: it slides open and shut, fills with a button for each usable item,
 * remembers the chosen one and fires it at the centre of the screen. Show toggles the bar, and
 * opening it rebuilds the buttons from the equipment records. A button's choice comes back through
 * a static event to SetCurrentBottomEquipment, which sets the record that FireRoutine later reads.
 * Init must run before the bar can move, because MoveTo does nothing without the rectangle found
 * there.
 */
#include "game/ui/bottom_inventory.h"

#include <algorithm>

#include "engine/app/screen.h"
#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/npc_controller.h"
#include "game/play/swipe_input.h"
#include "game/play/vexor_projectile_script.h"
#include "game/services/f_analytics.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

namespace {

EquipmentControllerExtensions* Items() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  return eq ? eq->equipmentControllerExt.Get() : nullptr;
}

// Without a scene loader the answer is false, so choosing equipment stays possible.
bool InCrystalDefence() {
  SceneLoader* loader = SceneLoader::Instance.Get();
  return loader && loader->currScene == SceneNames::Level2;
}

}  // namespace

void BottomInventory::OnEnable() {
  EventFollowerEquipment::onEquipmentChange.Add(this, &BottomInventory::OnEquipmentChange);
  BottomInventoryItemUI::SetCurrentBottomEquipment.Add(this, &BottomInventory::SetCurrentBottomEquipment);
  NPCController::isUnderControl.Add(this, &BottomInventory::IsUnderControl);
}

void BottomInventory::OnDisable() {
  EventFollowerEquipment::onEquipmentChange.Remove(this, &BottomInventory::OnEquipmentChange);
  BottomInventoryItemUI::SetCurrentBottomEquipment.Remove(this, &BottomInventory::SetCurrentBottomEquipment);
  NPCController::isUnderControl.Remove(this, &BottomInventory::IsUnderControl);
}

void BottomInventory::Init(UIView* _uiView) {
  uiView = _uiView;
  if (GameObject* c = content.Get())
    rectTransform = RectTransform::Of(c);
  else
    Log::Error("BottomInventory: no content bar");
}

// Fetched on first use and then kept. While the equipment system is absent the result is null, and
// the next call tries again.
const BottomInventory::PassportPtr& BottomInventory::Hand() {
  if (!hand)
    if (EquipmentControllerExtensions* items = Items()) hand = items->GetEquipmentByType(EquipmentType::Hand);
  return hand;
}

void BottomInventory::MoveTo(float y, bool animated) {
  RectTransform* rt = rectTransform.Get();
  if (!rt) return;
  // A fold right after an opening (the start-up's double show) must win over the opening's tween.
  Tweens::Kill(rt);
  Vector2 to = rt->anchoredPosition();
  // Only y is replaced; the bar keeps its horizontal place.
  to.y = y;
  if (!animated) {
    rt->SetAnchoredPosition(to);
    return;
  }
  // The target set on this tween is what lets the Kill above find it on the next move.
  Tweens::To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, to, fadeTime)
      .SetEase(Ease::Linear)
      .SetTarget(rt);
}

// A toggle: a call while the bar is open folds it. The active button uses this same method, so one
// button both opens and closes.
void BottomInventory::Show() {
  if (isShowing) {
    isShowing = false;
    onBottomInventoryShow.Invoke(false);
    Hide();
    return;
  }
  isShowing = true;
  onBottomInventoryShow.Invoke(true);
  StartCoroutine(ShowRoutine());
}

Routine BottomInventory::ShowRoutine() {
  // Snaps to the folded place first, so the slide covers the full distance wherever the bar was
  // left.
  MoveTo(foldedPos(), false);
  MoveTo(startPos, true);
  SoundManager::PlaySound(SoundsTitles::clickSilent);
  // Dropping the kept record makes the next call fetch it anew, so the button and icon below show
  // its current state.
  hand.reset();
  Hand();
  UnloadItems();
  LoadItems();
  if (GameObject* c = content.Get()) c->SetActive(true);
  if (Image* icon = activeIcon.Get(); icon && hand) icon->SetSprite(hand->icon.Get());
  if (Button* b = activeBtn.Get()) {
    // The listener is added on every opening. Without this removal, one press after two openings
    // would call Show twice, and the second call would undo the first.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this] { Show(); }, this);
  }
  co_await WaitForSeconds(0.5f);
}

void BottomInventory::Hide() {
  isShowing = false;
  onBottomInventoryShow.Invoke(false);
  MoveTo(foldedPos(), true);
}

// False means that the template is missing or unusable, which would fail for the next item too, so
// the callers stop at the first false.
bool BottomInventory::AddButton(const PassportPtr& record, size_t bgIndex) {
  std::shared_ptr<Template> tmpl = itemPref.Get();
  if (!tmpl) {
    Log::Error("BottomInventory: no button template");
    return false;
  }
  GameObject* go = Instantiate(tmpl, itemsParent.Get());
  BottomInventoryItemUI* item = go ? go->GetComponent<BottomInventoryItemUI>() : nullptr;
  if (!item) {
    Log::Error("BottomInventory: the button template has no BottomInventoryItemUI");
    // The instance is already in the strip at this point and would stay there as a dead entry.
    if (go) Object::Destroy(go);
    return false;
  }
  // Named after what it selects, so a scripted tap can find it.
  if (record) go->SetName(std::string(ToString(record->equipmentType)));
  // The index wraps around: with 4 backgrounds, index 5 takes number 1. An empty list gives no
  // background instead of dividing by zero.
  std::shared_ptr<Sprite> bg = bgIcons.empty() ? nullptr : bgIcons[bgIndex % bgIcons.size()].Get();
  item->Init(record, std::move(bg), this);
  itemsList.emplace_back(item);
  return true;
}

void BottomInventory::LoadItems() {
  // The hand comes first, on background 0. If it has no record the categories still load, but a
  // failed button ends the whole fill.
  if (Hand() && !AddButton(hand, 0)) return;
  for (EquipmentCategory category : categories) LoadItemsCategory(category);
}

void BottomInventory::LoadItemsCategory(EquipmentCategory category) {
  EquipmentControllerExtensions* items = Items();
  const std::vector<EquipmentType>* types = EquipmentData::TypesOf(category);
  if (!items || !types) return;
  const auto owned = items->GetAllPlayerEquipments();
  size_t made = 0;
  for (EquipmentType type : *types) {
    PassportPtr record = items->GetEquipmentByType(type);
    if (!record) continue;
    const bool have = std::any_of(owned.begin(), owned.end(), [&](const auto& p) { return p && p->equipmentType == type; });
    // Free means that both prices are zero; an item costing 0 gold and 5 gems shows up only once
    // it is owned.
    const bool free = record->priceGold == 0 && record->priceGems == 0;
    if (!have && !free) continue;
    // Counts only the items that get a button, so skipped ones leave no gap in the background
    // pattern. Each category starts again at 1.
    if (!AddButton(record, ++made)) return;
  }
}

void BottomInventory::UnloadItems() {
  // Entries whose object has already been destroyed resolve to null and are passed over.
  for (const auto& item : itemsList)
    if (BottomInventoryItemUI* i = item.Get()) {
      // Out of the strip at once; the object goes at the end of the frame.
      i->gameObject()->SetActive(false);
      Object::Destroy(i->gameObject());
    }
  itemsList.clear();
}

void BottomInventory::SetCurrentBottomEquipment(PassportPtr pass) {
  // In Level2 every choice is ignored, including the fall back to the hand, so the earlier
  // equipment and icon stay.
  if (!pass || InCrystalDefence()) return;
  if (Image* icon = activeIcon.Get()) icon->SetSprite(pass->icon.Get());
  currentEquipment = pass;
  // The hand cannot fire, so the controls are hidden while it is chosen.
  if (GameObject* c = controls.Get()) c->SetActive(pass->equipmentType != EquipmentType::Hand);
}

void BottomInventory::IsUnderControl(bool isUnderControl) {
  if (GameObject* c = content.Get()) c->SetActive(!isUnderControl);
  // Taking control puts the hand back as the choice. Releasing it shows the bar again but does not
  // restore the earlier equipment.
  if (isUnderControl) SetCurrentBottomEquipment(Hand());
}

void BottomInventory::OnEquipmentChange(PassportPtr pass) {
  // Only categories shown in the bar matter here; a change in one of them rebuilds the whole
  // strip, not just one button.
  if (!pass || std::find(categories.begin(), categories.end(), pass->equipmentCategory) == categories.end()) return;
  UnloadItems();
  LoadItems();
}

void BottomInventory::FireCameraPressed() { StartCoroutine(FireRoutine()); }

Routine BottomInventory::FireRoutine() {
  // The burst keeps the record it started with, whatever is chosen while it runs.
  const PassportPtr weapon = currentEquipment;
  if (!weapon || weapon->equipmentType == EquipmentType::Hand || Time::time() < fireDelay) co_return;
  // Set before the aim is checked, so a press that hits nothing also uses up the delay. It counts
  // from the press, not from the last shot of the burst.
  fireDelay = Time::time() + fireDelayTime;
  Camera* cam = Camera::main();
  if (!cam) co_return;
  // The ray goes through the middle of the screen, (960, 540) at 1920 by 1080.
  const Ray ray = cam->ScreenPointToRay(Vector3(Screen::width() / 2.0f, Screen::height() / 2.0f, 0.0f));
  RaycastHit hit;
  if (!Physics::Raycast(ray, hit, kAimReach, ~0)) co_return;
  // Aimed once for the whole burst: later shots fly to this point even if the camera or the thing
  // that was hit has moved.
  const Vector3 target = hit.point;
  // The bound is inclusive, so a healthAmount of 0 gives one shot and 2 gives three. A shot that
  // fails does not end the burst.
  for (int i = 0; i <= weapon->eqSer.healthAmount; ++i) {
    Fire(weapon, target);
    co_await WaitForSeconds(kShotInterval);
  }
}

bool BottomInventory::Fire(const PassportPtr& weapon, Vector3 target) {
  GameManager* hub = GameManager::Instance.Get();
  std::shared_ptr<Template> tmpl;
  if (hub)
    for (const auto& entry : hub->projectiles)
      if (auto t = entry.Get(); t && t->name() == weapon->eqSer.EffectName) {
        tmpl = std::move(t);
        break;
      }
  // A missing GameManager ends up here as well, since no template could be looked up. That is why
  // hub can be used without a check further down.
  if (!tmpl) {
    Log::Error("BottomInventory: no projectile template named \"{}\" for {}; shot skipped", weapon->eqSer.EffectName,
               ToString(weapon->equipmentType));
    return false;
  }
  SwipeInput* swipe = hub->swipeInput.Get();
  Transform* from = swipe ? swipe->firePoint.Get() : nullptr;
  Camera* cam = Camera::main();
  // Falls back from the fire point to the camera's position, and to the world origin if there is
  // no camera either.
  const Vector3 origin = from ? from->position() : (cam ? cam->transform()->position() : Vector3::zero);
  GameObject* shot = Instantiate(tmpl, origin, Quaternion::identity);
  if (!shot) return false;
  // Must come before the push, which acts along the shot's forward direction.
  shot->transform()->LookAt(target);
  if (auto* body = shot->GetComponent<Rigidbody>()) {
    // A speed of 0 in the record means that none was set, and the default is used.
    const float speed = weapon->eqSer.itemSpeed != 0 ? weapon->eqSer.itemSpeed : kDefaultSpeed;
    body->AddForce(shot->transform()->forward() * speed);
  }
  if (auto* projectile = shot->GetComponent<VexorProjectileScript>()) {
    // Assigned before Init, so the projectile already knows its weapon when it sets itself up.
    projectile->currentWeapon = weapon;
    if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEventOnce("BOTTOM_FIRE", "", "");
    projectile->Init();
    projectile->SetScale(Vector3(0.25f, 0.25f, 0.25f));
  }
  return true;
}

void BottomInventory::Reflect(TypeBuilder<BottomInventory>& t) {
  using B = BottomInventory;
  // The chosen equipment and the time of the next shot are not registered; they are run-time
  // state. FireCameraPressed and Show are registered as methods so that they can be reached by
  // name.
  t.Field("content", &B::content)
      .Field("controls", &B::controls)
      .Field("itemPref", &B::itemPref)
      .Field("itemsParent", &B::itemsParent)
      .Field("bgIcons", &B::bgIcons)
      .Field("activeIcon", &B::activeIcon)
      .Field("activeBtn", &B::activeBtn)
      .Field("fadeTime", &B::fadeTime)
      .Field("initPos", &B::initPos)
      .Field("shakeSize", &B::shakeSize)
      .Field("startPos", &B::startPos)
      .Field("fireDelayTime", &B::fireDelayTime)
      .Method("FireCameraPressed", &B::FireCameraPressed)
      .Method("Show", &B::Show);
}

}  // namespace game
