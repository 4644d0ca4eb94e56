#pragma once

#include <map>
#include <string_view>

#include "engine/core/core.h"

namespace game {

class UIView;

/// View types the registry is keyed by; the value names are sent to analytics.
enum class EquipViewTypes {
  None = 0, PersonalView = 1, Shop = 2, BuyerShop = 3, Inventory = 4, Victory = 5, LuckySpin = 6,
  BottomInventory = 7, Offer = 8, Stages = 9, Defeat = 10,
};

/// The value name of a view type ("Inventory"), or "Unknown".
std::string_view ToString(EquipViewTypes type);

/// A full-screen or panel view.
class iSimpleView {
 public:
  virtual ~iSimpleView() = default;
  /// Called once per registration with the registry that holds the view.
  virtual void Init(UIView* uiView) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  /// The key the view is registered under.
  virtual EquipViewTypes GetType() = 0;
  virtual engine::GameObject* GetGameObject() = 0;
};

/// The view registry on the common parent of every view: opens and closes views by type, tracks
/// the current one and tells listeners.
class UIView : public engine::Behaviour {
 public:
  std::map<EquipViewTypes, iSimpleView*> views;
  /// The type last shown through ShowView; any HideView puts it back to None.
  EquipViewTypes currentView = EquipViewTypes::None;
  /// True after ShowView, false after HideView.
  static inline engine::Event<bool> onSimpleViewOpened;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics();

  /// Name of the click clip both ShowView and HideView play.
  static constexpr const char* kClickClip = "DM-CGS-19";

  /// Rebuilds the registry from the direct children (active or not), in child order.
  void onStart();
  void ShowView(EquipViewTypes type);
  void HideView(EquipViewTypes type);
  /// The registered view of a type, or null.
  iSimpleView* Find(EquipViewTypes type) const {
    auto it = views.find(type);
    return it == views.end() ? nullptr : it->second;
  }
  /// The registered view's object's component of type T, or null.
  template <class T>
  T* FindView(EquipViewTypes type) const {
    iSimpleView* view = Find(type);
    engine::GameObject* go = view ? view->GetGameObject() : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
  }
};

}  // namespace game
