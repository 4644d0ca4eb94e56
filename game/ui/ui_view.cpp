/*
 * Keeps one view per type, found among the direct children, and opens or closes it on request.
 * onStart fills the map and has to run before ShowView and HideView, which otherwise find no view
 * and stop at an error. Both update currentView before raising onSimpleViewOpened, so listeners
 * already see the new state.
 */
#include "game/ui/ui_view.h"

#include <fmt/format.h>

#include "game/services/f_analytics.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

std::string_view ToString(EquipViewTypes type) {
  switch (type) {
    case EquipViewTypes::None: return "None";
    case EquipViewTypes::PersonalView: return "PersonalView";
    case EquipViewTypes::Shop: return "Shop";
    case EquipViewTypes::BuyerShop: return "BuyerShop";
    case EquipViewTypes::Inventory: return "Inventory";
    case EquipViewTypes::Victory: return "Victory";
    case EquipViewTypes::LuckySpin: return "LuckySpin";
    case EquipViewTypes::BottomInventory: return "BottomInventory";
    case EquipViewTypes::Offer: return "Offer";
    case EquipViewTypes::Stages: return "Stages";
    case EquipViewTypes::Defeat: return "Defeat";
  }
  return "Unknown";
}

void UIView::ResetStatics() {
  onSimpleViewOpened.Clear();
}

void UIView::onStart() {
  views = {};
  Transform* self = transform();
  for (int i = 0; i < self->childCount(); ++i) {
    GameObject* child = self->GetChild(i)->gameObject();
    iSimpleView* view = child->GetComponent<iSimpleView>();
    if (!view) continue;
    const EquipViewTypes type = view->GetType();
    // The first child of a type wins, and a later one is not initialised here.
    if (views.count(type)) {
      Log::Error("UIView: {} is a second {} view; skipped", child->name(), ToString(type));
      continue;
    }
    views[type] = view;
    view->Init(this);
  }
}

void UIView::ShowView(EquipViewTypes type) {
  // Played before the lookup, so the click is requested even when no view is registered.
  SoundManager::PlaySound(std::string(kClickClip));
  iSimpleView* view = Find(type);
  if (!view) {
    Log::Error("UIView: no {} view to show", ToString(type));
    return;
  }
  view->Show();
  // A view that was already open is not hidden here; only the record of the current one moves on.
  currentView = type;
  onSimpleViewOpened.Invoke(true);
  if (FAnalytics* a = FAnalytics::Instance.Get()) a->LogEventOnce(fmt::format("{}_opened", ToString(type)), "", 0);
}

void UIView::HideView(EquipViewTypes type) {
  SoundManager::PlaySound(std::string(kClickClip));
  iSimpleView* view = Find(type);
  if (!view) {
    Log::Error("UIView: no {} view to hide", ToString(type));
    return;
  }
  view->Hide();
  currentView = EquipViewTypes::None;
  onSimpleViewOpened.Invoke(false);
}

}  // namespace game
