/*
 * Shows popup requests one after another on the child view of their kind. Add queues a request,
 * TryOpenNext takes the front one and opens it, and the view's closed report comes back through
 * OnPopupClosed, which frees the queue and calls TryOpenNext again. _isWaiting and openView_
 * record the view being waited for, and registryBuilt_ holds requests back until onStart has
 * collected the views.
 */
#include "game/services/popup_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "game/services/popup_base.h"

namespace game {

using namespace engine;

const char* ToString(PopupType type) {
  switch (type) {
    case PopupType::Simple: return "Simple";
    case PopupType::Congratulation: return "Congratulation";
    case PopupType::RateGame: return "RateGame";
    case PopupType::TopPopup: return "TopPopup";
    case PopupType::ParentalGate: return "ParentalGate";
    case PopupType::LoadingPopup: return "LoadingPopup";
    case PopupType::TeasingPopup: return "TeasingPopup";
    case PopupType::MiddleTip: return "MiddleTip";
    case PopupType::Dialog: return "Dialog";
  }
  return "?";
}

void PopupManager::onStart() {
  popUps.clear();
  registryBuilt_ = true;
  Transform* self = transform();
  for (int i = 0; i < self->childCount(); ++i) {
    GameObject* child = self->GetChild(i)->gameObject();
    PopUpBase* view = child->GetComponent<PopUpBase>();
    if (!view || !child->activeSelf()) continue;
    const PopupType kind = view->GetPopupType();
    // A second view of the same kind is left out and does not get its onStart here.
    if (popUps.count(kind)) continue;
    popUps[kind] = view;
    view->onStart();
  }
  // Requests made before the registry existed wait for it.
  TryOpenNext();
}

std::shared_ptr<PopUpInfo> PopupManager::Build(PopupType popupType) { return std::make_shared<PopUpInfo>(popupType); }

PopUpBase* PopupManager::openView() const { return openView_.Get(); }

bool PopupManager::IsRegistered(PopupType popupType) const {
  auto it = popUps.find(popupType);
  return it != popUps.end() && it->second.Get();
}

void PopupManager::Add(std::shared_ptr<PopUpInfo> popUp) {
  if (!popUp) {
    Log::Error("PopupManager: an empty popup request is ignored");
    return;
  }
  Requested.Invoke(popUp);
  // Before onStart the kind cannot be checked, so the request is queued; TryOpenNext drops it
  // later if no view turns up.
  if (registryBuilt_ && !IsRegistered(popUp->PopupType)) {
    Log::Error("PopupManager: no view shows {} popups; \"{}\" is dropped", ToString(popUp->PopupType), popUp->Title);
    return;
  }
  _popUpQueue.push_back(std::move(popUp));
  TryOpenNext();
}

void PopupManager::TryOpenNext() {
  // Calls made from inside Open return here instead of nesting, and the loop already running picks
  // up what they changed.
  if (!registryBuilt_ || opening_) return;
  opening_ = true;
  while (!_isWaiting && !_popUpQueue.empty()) {
    std::shared_ptr<PopUpInfo> info = _popUpQueue.front();
    _popUpQueue.pop_front();
    auto it = popUps.find(info->PopupType);
    PopUpBase* view = it == popUps.end() ? nullptr : it->second.Get();
    if (!view) {
      // The view went away after the request was queued.
      Log::Error("PopupManager: the {} view is gone; \"{}\" is dropped", ToString(info->PopupType), info->Title);
      continue;
    }
    // One subscription however often the view opens.
    view->RemoveClosedHandler(this, &PopupManager::OnPopupClosed);
    view->AddClosedHandler(this, &PopupManager::OnPopupClosed);
    // Set before Open, because a view may report closed from inside it and OnPopupClosed compares
    // the reporter with openView_. With a tip and a Simple request queued, a tip that reports
    // during Open clears _isWaiting and the loop goes on to the Simple one.
    _isWaiting = true;
    openView_ = view;
    lastOpened = info;
    view->Open(*info);
    if (info->PopupType != PopupType::MiddleTip) PopupOpen.Invoke(true);
  }
  opening_ = false;
}

void PopupManager::OnPopupClosed(PopUpBase* view) {
  if (view) view->RemoveClosedHandler(this, &PopupManager::OnPopupClosed);
  // A view reporting late (a congratulation's old routine) must not release the one now waited for.
  if (!view || view != openView_.Get()) return;
  openView_.Reset();
  // Cleared before the event, so a request added by a listener can open at once; the TryOpenNext
  // below then finds the queue waiting and does nothing.
  _isWaiting = false;
  PopupOpen.Invoke(false);
  TryOpenNext();
}

// Acts on the registered view even when it is not the one waited for, and leaves queued requests
// of that kind in place.
void PopupManager::Close(PopupType popupType) {
  auto it = popUps.find(popupType);
  if (it == popUps.end()) return;
  if (PopUpBase* view = it->second.Get()) view->Close();
}

void PopupManager::ClearQueue() {
  // Emptied first, since the closing view's report runs TryOpenNext, which would otherwise open
  // the next waiting request.
  _popUpQueue.clear();
  if (PopUpBase* view = openView_.Get()) view->Close();
  // A view that vanished cannot report; nothing else would release the queue.
  if (_isWaiting && !openView_.Get()) _isWaiting = false;
}

// No fields are registered: onStart finds the views among the children at run time.
void PopupManager::Reflect(TypeBuilder<PopupManager>&) {}

}  // namespace game
