#pragma once

#include <map>

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

class UIView;

/// View types the registry is keyed by.
enum class EquipViewTypes {
  None = 0, PersonalView = 1, Shop = 2, BuyerShop = 3, Inventory = 4, Victory = 5, LuckySpin = 6,
  BottomInventory = 7, Offer = 8, Stages = 9, Defeat = 10,
};

/// A full-screen or panel view.
class iSimpleView {
 public:
  virtual ~iSimpleView() = default;
  virtual void Init(UIView* uiView) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual EquipViewTypes GetType() = 0;
  virtual engine::GameObject* GetGameObject() = 0;
};

/// The view registry. Not built yet: it registers nothing and shows nothing.
class UIView : public engine::Behaviour {
 public:
  std::map<EquipViewTypes, iSimpleView*> views;
  EquipViewTypes currentView = EquipViewTypes::None;
  static inline engine::Event<bool> onSimpleViewOpened;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onSimpleViewOpened.Clear(); }

  void onStart() { views.clear(); }
  void ShowView(EquipViewTypes type) { NotBuilt(fmt::format("UIView::ShowView({})", static_cast<int>(type))); }
  void HideView(EquipViewTypes type) { NotBuilt(fmt::format("UIView::HideView({})", static_cast<int>(type))); }
  /// The registered view of a type, or null.
  iSimpleView* Find(EquipViewTypes type) const {
    auto it = views.find(type);
    return it == views.end() ? nullptr : it->second;
  }
};

}  // namespace game
