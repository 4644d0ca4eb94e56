/*
 * Turns view, popup and item events into log lines. Views and popups are told as their events
 * arrive, while new items are only collected and then measured in AfterFrame, once the frame has
 * placed them. The view event carries just open or closed, so the name is read from the hub on
 * opening and remembered for the close. The last popup told as shown is kept as well, to tell a
 * real close from one reported before its opening.
 */
#include "apps/sandbox/ui_watch.h"

#include "apps/sandbox/service_watch.h"

#include <cmath>

#include "engine/core/core.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/play/ray_cast.h"
#include "game/services/popup_manager.h"
#include "game/ui/ui_view.h"

namespace sandbox {

using engine::Log;

namespace {

/// Rich text as a player reads it: tags dropped, line breaks as spaces.
std::string PlainText(const std::string& rich) {
  // A small two-state scan: "<b>Win</b><br>10" comes out as "Win 10". Only the exact tag "br"
  // leaves a space, and a '<' with no '>' after it swallows the rest of the text.
  std::string out;
  std::string tag;
  bool inTag = false;
  for (char c : rich) {
    if (c == '<') {
      inTag = true;
      tag.clear();
    } else if (c == '>') {
      inTag = false;
      if (tag == "br") out += ' ';
    } else if (inTag) {
      tag += c;
    } else {
      out += c == '\n' ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

UiWatch::UiWatch() {
  viewToken_ = game::UIView::onSimpleViewOpened.AddListener([this](bool opened) { OnViewOpened(opened); });
  // The shared pointer is moved into made_, which keeps the passport alive until AfterFrame has
  // reported it.
  itemToken_ = game::LoaderEquipment::onEquipmentInit.AddListener(
      [this](std::shared_ptr<game::EquipmentPassport> p) { made_.push_back(std::move(p)); });
  popupToken_ = game::PopupManager::Requested.AddListener([](const std::shared_ptr<game::PopUpInfo>& p) {
    if (!p) return;
    std::string buttons;
    for (const game::ButtonAction& b : p->ButtonsActions) buttons += (buttons.empty() ? "" : ", ") + b.Name();
    const std::string body = PlainText(p->Body);
    game::GameManager* hub = game::GameManager::Instance.Get();
    game::PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
    // The queue counts as blocked only when it is waiting and the popup in front is known, since
    // the log line below reads that popup's title.
    const bool waits = popups && popups->_isWaiting && popups->lastOpened;
    Log::Info("sandbox: a popup ({}) is asked for: \"{}\"{} [{}]{}", game::ToString(p->PopupType), p->Title,
              body.empty() ? "" : ": " + body, buttons,
              waits ? " and waits behind \"" + popups->lastOpened->Title + "\"" : "");
  });
  popupOpenToken_ = game::PopupManager::PopupOpen.AddListener([this](bool open) {
    game::GameManager* hub = game::GameManager::Instance.Get();
    game::PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
    // The pointer serves as the popup's identity and is compared with announced_, which is itself
    // not dereferenced, so it may safely outlast its popup.
    const game::PopUpInfo* info = popups ? popups->lastOpened.get() : nullptr;
    const std::string title = info ? info->Title : std::string("?");
    const float now = engine::Time::time();
    if (open) {
      // When the same popup was already told as shown by the early-close branch below, this
      // opening adds no second line.
      if (info != announced_) Log::Info("sandbox: the popup \"{}\" shows at {:.2f} s", title, now);
      announced_ = info;
    } else if (info != announced_) {
      // A view that lets the queue go on as it opens reports closed before it is told open.
      Log::Info("sandbox: the popup \"{}\" shows at {:.2f} s and lets the queue go on", title, now);
      announced_ = info;
    } else {
      // The popup was announced before, so this is its actual close.
      Log::Info("sandbox: the popup \"{}\" closes at {:.2f} s", title, now);
    }
  });
}

// Three of the four listeners capture `this`, so they must be gone before the members are.
UiWatch::~UiWatch() {
  game::UIView::onSimpleViewOpened.RemoveListener(viewToken_);
  game::LoaderEquipment::onEquipmentInit.RemoveListener(itemToken_);
  game::PopupManager::Requested.RemoveListener(popupToken_);
  game::PopupManager::PopupOpen.RemoveListener(popupOpenToken_);
}

void UiWatch::OnViewOpened(bool opened) {
  game::GameManager* hub = game::GameManager::Instance.Get();
  game::UIView* views = hub ? hub->UiView.Get() : nullptr;
  if (opened) {
    // The fallback name is not empty on purpose of the close: an empty lastOpened_ means no view
    // is open, and the matching close would go unreported.
    lastOpened_ = views ? std::string(game::ToString(views->currentView)) : "a view";
    Log::Info("sandbox: view {} opened at {:.2f} s", lastOpened_, engine::Time::time());
    return;
  }
  // A hide of a view already put away tells nothing new.
  if (lastOpened_.empty()) return;
  Log::Info("sandbox: view {} closed at {:.2f} s", lastOpened_, engine::Time::time());
  // The wheel's close is where an interstitial may follow.
  if (lastOpened_ == "LuckySpin") LogInterstitialPacing("the wheel closes");
  // Cleared last, since the lines above still need the name; a repeated close then returns early.
  lastOpened_.clear();
}

void UiWatch::AfterFrame() {
  if (made_.empty()) return;
  game::EquipmentSystem* sys = game::EquipmentSystem::Instance.Get();
  game::GameManager* hub = game::GameManager::Instance.Get();
  game::RayCast* ground = hub ? hub->RayCast.Get() : nullptr;
  // With no scene the id stays empty, every item is passed over, and the list is still emptied
  // below.
  const std::string sceneId = sys && sys->scene ? sys->scene->eqSer.id : std::string();
  for (const auto& p : made_) {
    // Only what lands in the level itself; a held hand or a pocketed item has no landing.
    engine::GameObject* real = p->gO.Get();
    if (!real || sceneId.empty() || p->eqSer.parentStr != sceneId) continue;
    const engine::Vector3 at = real->transform()->position();
    // A missing ray caster is treated like a spot with no ground, so the position is still logged.
    const float floor = ground ? ground->GetHeight(at.x, at.z) : game::RayCast::kNoGround;
    // A gap under 0.005 is written as zero: at y 0.997 over a floor of 1.0 the two-decimal text
    // would otherwise be "-0.00". A y of 1.25 over 1.0 gives 0.25, and an item below the floor
    // gives a negative number.
    if (floor == game::RayCast::kNoGround)
      Log::Info("sandbox: landed {} at ({:.2f}, {:.2f}, {:.2f}), no ground below", real->name(), at.x, at.y, at.z);
    else
      Log::Info("sandbox: landed {} at ({:.2f}, {:.2f}, {:.2f}), {:.2f} above the ground", real->name(), at.x, at.y,
                at.z, std::abs(at.y - floor) < 0.005f ? 0.0f : at.y - floor);
  }
  // Emptying the list reports each item once and releases the passports held since their creation.
  made_.clear();
}

}  // namespace sandbox
