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
#include "game/play/swipe_input.h"
#include "game/ui/bottom_inventory.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/ui_view.h"

namespace sandbox {

using engine::Log;
using engine::Vector3;

namespace {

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
  showToken_ = game::BottomInventory::onBottomInventoryShow.AddListener([this](bool open) {
    // A fold by the toggle is told twice; say it once.
    if (lastShown_ == open) return;
    lastShown_ = open;
    Log::Info("sandbox: the quick-bar {} at {:.2f} s", open ? "opens" : "folds", engine::Time::time());
  });
  selectToken_ = game::BottomInventoryItemUI::SetCurrentBottomEquipment.AddListener(
      [](std::shared_ptr<game::EquipmentPassport> p) { Log::Info("sandbox: the quick-bar selects {}", TypeOf(p)); });
}

PlayWatch::~PlayWatch() {
  game::BottomInventory::onBottomInventoryShow.RemoveListener(showToken_);
  game::BottomInventoryItemUI::SetCurrentBottomEquipment.RemoveListener(selectToken_);
}

void PlayWatch::Look() {
  if (game::BottomInventory* bar = Bar(); bar && bar->fireDelay != lastFireDelay_) {
    lastFireDelay_ = bar->fireDelay;
    const auto& weapon = bar->currentEquipment;
    const int shots = weapon ? weapon->eqSer.healthAmount + 1 : 0;
    // What the screen centre looks at, as the burst aims.
    std::string aim = "nothing within reach";
    if (engine::Camera* cam = engine::Camera::main()) {
      const engine::Ray ray = cam->ScreenPointToRay(
          Vector3(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f, 0.0f));
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(ray, hit, 100.0f, ~0))
        aim = fmt::format("{} at ({:.1f}, {:.1f}, {:.1f})", hit.collider ? hit.collider->gameObject()->name() : "?",
                          hit.point.x, hit.point.y, hit.point.z);
    }
    Log::Info("sandbox: the quick-bar fires {} from the camera at {:.2f} s: a burst of {} shot{} at {}", TypeOf(weapon),
              engine::Time::time(), shots, shots == 1 ? "" : "s", aim);
  }
  engine::GameObject* rig = CameraRig();
  if (!rig) return;
  const Vector3 at = rig->transform()->position();
  // The level puts the camera in place as it starts; what follows is the player's doing.
  if (!told_ || engine::Time::time() < 0.5f) told_ = at;
  // The rig has come to rest away from where it was last told to be.
  const bool still = previous_ && Vector3::Distance(*previous_, at) < 0.005f;
  previous_ = at;
  if (!still) return;
  const Vector3 from = *told_;
  const float across = std::hypot(at.x - from.x, at.z - from.z);
  const float up = at.y - from.y;
  if (across < 0.5f && std::abs(up) < 0.25f) return;
  told_ = at;
  if (std::abs(up) >= 0.25f)
    Log::Info("sandbox: the camera {} to {:.1f} m at {:.2f} s", up > 0 ? "rises" : "comes down", at.y, engine::Time::time());
  if (across >= 0.5f)
    Log::Info("sandbox: the camera pans {:.1f} m to ({:.1f}, {:.1f}) at {:.2f} s", across, at.x, at.z,
              engine::Time::time());
}

}  // namespace sandbox
