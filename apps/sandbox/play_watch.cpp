/*
 * Turns what happens to the quick-bar, the camera rig and the toilet creatures into log lines, by
 * comparing the present with what was last told. The bar's opening and its selection arrive as
 * events, subscribed to in the constructor and dropped in the destructor; everything else is
 * polled by Look. Look takes bursts first, then the creatures, and the camera last, because it
 * returns early when there is no rig.
 */
#include "apps/sandbox/play_watch.h"

#include <cmath>
#include <string>

#include "engine/app/screen.h"
#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment_enums.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/env_object_manager.h"
#include "game/npc/npc_toilet.h"
#include "game/play/swipe_input.h"
#include "apps/sandbox/npc_watch.h"
#include "game/ui/bottom_inventory.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/ui_view.h"

namespace sandbox {

using engine::Log;
using engine::Vector3;

namespace {

// Goes from the hub to its views to the bar and gives null as soon as the hub or the views are
// missing, so callers must test the result.
game::BottomInventory* Bar() {
  game::GameManager* hub = game::GameManager::Instance.Get();
  game::UIView* views = hub ? hub->UiView.Get() : nullptr;
  return views ? views->FindView<game::BottomInventory>(game::EquipViewTypes::BottomInventory) : nullptr;
}

engine::GameObject* CameraRig() {
  game::GameManager* hub = game::GameManager::Instance.Get();
  game::SwipeInput* swipe = hub ? hub->swipeInput.Get() : nullptr;
  return swipe ? swipe->FollowCamera.Get() : nullptr;
}

std::string TypeOf(const std::shared_ptr<game::EquipmentPassport>& p) {
  return p ? std::string(game::ToString(p->equipmentType)) : std::string("nothing");
}

}  // namespace

PlayWatch::PlayWatch() {
  // lastShown_ starts without a value, which equals neither true nor false, so the first event is
  // told whichever way the bar goes.
  showToken_ = game::BottomInventory::onBottomInventoryShow.AddListener([this](bool open) {
    // A fold by the toggle is told twice; say it once.
    if (lastShown_ == open) return;
    lastShown_ = open;
    Log::Info("sandbox: the quick-bar {} at {:.2f} s", open ? "opens" : "folds", engine::Time::time());
  });
  selectToken_ = game::BottomInventoryItemUI::SetCurrentBottomEquipment.AddListener(
      [](std::shared_ptr<game::EquipmentPassport> p) { Log::Info("sandbox: the quick-bar selects {}", TypeOf(p)); });
}

// The first listener captures this watch, so it must not stay registered once the watch is gone.
PlayWatch::~PlayWatch() {
  game::BottomInventory::onBottomInventoryShow.RemoveListener(showToken_);
  game::BottomInventoryItemUI::SetCurrentBottomEquipment.RemoveListener(selectToken_);
}

void PlayWatch::Look() {
  // A burst is noticed by fireDelay differing from the value seen last, which starts at 0; while
  // it keeps its value nothing is told.
  if (game::BottomInventory* bar = Bar(); bar && bar->fireDelay != lastFireDelay_) {
    lastFireDelay_ = bar->fireDelay;
    const auto& weapon = bar->currentEquipment;
    // A weapon with healthAmount 4 is told as a burst of 5 shots; no weapon gives 0.
    const int shots = weapon ? weapon->eqSer.healthAmount + 1 : 0;
    // What the screen centre looks at, as the burst aims.
    std::string aim = "nothing within reach";
    if (engine::Camera* cam = engine::Camera::main()) {
      const engine::Ray ray = cam->ScreenPointToRay(
          Vector3(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f, 0.0f));
      engine::RaycastHit hit;
      // The ray starts at the middle of the screen, (640, 360) on a 1280 by 720 one, and reaches
      // 100 units with every layer in the mask. With no camera or no hit, the text above stands.
      if (engine::Physics::Raycast(ray, hit, 100.0f, ~0))
        aim = fmt::format("{} at ({:.1f}, {:.1f}, {:.1f})", hit.collider ? hit.collider->gameObject()->name() : "?",
                          hit.point.x, hit.point.y, hit.point.z);
    }
    Log::Info("sandbox: the quick-bar fires {} from the camera at {:.2f} s: a burst of {} shot{} at {}", TypeOf(weapon),
              engine::Time::time(), shots, shots == 1 ? "" : "s", aim);
  }
  LookAtToilets();
  engine::GameObject* rig = CameraRig();
  if (!rig) return;
  const Vector3 at = rig->transform()->position();
  // The level puts the camera in place as it starts; what follows is the player's doing.
  if (!told_ || engine::Time::time() < 0.5f) told_ = at;
  // A level load puts the camera in place at once; a swipe eases it there (a pinch only lifts it).
  if (previous_ && std::hypot(previous_->x - at.x, previous_->z - at.z) > 1.0f) told_ = at;
  // The rig has come to rest away from where it was last told to be.
  const bool still = previous_ && Vector3::Distance(*previous_, at) < 0.005f;
  // Stored before the returns below, so that stillness and jumps are measured between neighbouring
  // frames even when nothing is told.
  previous_ = at;
  stillFrames_ = still ? stillFrames_ + 1 : 0;
  // Testing for equality tells one rest once: the tenth still frame passes, then the counter runs
  // on to 11 and beyond until a movement sets it back to 0.
  if (stillFrames_ != kRestFrames) return;
  const Vector3 from = *told_;
  const float across = std::hypot(at.x - from.x, at.z - from.z);
  const float up = at.y - from.y;
  // Small moves leave told_ as it is, so they add up: a pan of 0.3 m, a rest and 0.3 m more the
  // same way make 0.6 m, told at the second rest.
  if (across < 0.5f && std::abs(up) < 0.25f) return;
  told_ = at;
  if (std::abs(up) >= 0.25f)
    Log::Info("sandbox: the camera {} to {:.1f} m at {:.2f} s", up > 0 ? "rises" : "comes down", at.y, engine::Time::time());
  if (across >= 0.5f)
    Log::Info("sandbox: the camera pans {:.1f} m to ({:.1f}, {:.1f}) at {:.2f} s", across, at.x, at.z,
              engine::Time::time());
}

void PlayWatch::LookAtToilets() {
  std::map<std::string, std::pair<std::string, bool>> now;
  if (game::EnvObjectManager* reg = game::EnvObjectManager::Instance.Get())
    for (const auto& p : reg->scenePassports) {
      engine::GameObject* go = p && !p->eqSer.isDead ? p->gO.Get() : nullptr;
      game::NPCToilet* toilet = go ? go->GetComponent<game::NPCToilet>() : nullptr;
      if (!toilet) continue;
      // A creature that is not alert counts as having no target, so meeting the same target again
      // later is told anew.
      engine::Transform* target = toilet->alert ? toilet->targetToAttack.Get() : nullptr;
      const std::pair<std::string, bool> is{target ? TargetName(target) : "", toilet->npcStatus == game::NPCStatus::AttackTarget};
      const auto was = toilets_.find(p->eqSer.id);
      const std::string name = ItemName(*p);
      // The pair holds the target's name and whether the creature attacks. Going from ("crate",
      // false) to ("crate", true) is told as opening fire; losing the target is recorded without a
      // line.
      if (!is.first.empty() && (was == toilets_.end() || was->second != is))
        Log::Info("sandbox: {} {} {} at {:.2f} s", name, is.second ? "opens fire on" : "walks up to", is.first,
                  engine::Time::time());
      now[p->eqSer.id] = is;
    }
  // Replacing the whole map forgets creatures that have died or left the registry.
  toilets_ = std::move(now);
}

}  // namespace sandbox
