#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/services/not_built.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Sprite;
}

namespace game {

/// Kinds of popup.
enum class PopupType {
  Simple = 0, Congratulation = 1, RateGame = 2, TopPopup = 3, ParentalGate = 4, LoadingPopup = 5,
  TeasingPopup = 6, MiddleTip = 7, Dialog = 8,
};

/// One button of a popup request.
class ButtonAction {
 public:
  ButtonAction(std::string name, std::function<void()> action, bool isActive)
      : _name(std::move(name)), _action(std::move(action)), _isActive(isActive) {}
  const std::string& Name() const { return _name; }
  const std::function<void()>& Action() const { return _action; }
  bool isActive() const { return _isActive; }

 private:
  std::string _name;
  std::function<void()> _action;
  bool _isActive;
};

/// A popup request: kind, texts, picture and buttons. The builders chain.
class PopUpInfo {
 public:
  explicit PopUpInfo(game::PopupType type) : PopupType(type) {}
  game::PopupType PopupType;
  std::vector<ButtonAction> ButtonsActions;
  std::string Title, Body;
  std::shared_ptr<engine::Sprite> Image;
  std::string Weight, Money, Experience;
  int StarsCount = 0;

  PopUpInfo& AddTitle(std::string title) { Title = std::move(title); return *this; }
  PopUpInfo& AddBody(std::string body) { Body = std::move(body); return *this; }
  PopUpInfo& AddImage(std::shared_ptr<engine::Sprite> icon) { Image = std::move(icon); return *this; }
  PopUpInfo& AddButton(std::string name, std::function<void()> action, bool isActive) {
    ButtonsActions.emplace_back(std::move(name), std::move(action), isActive);
    return *this;
  }
};

/// The popup queue. Not built yet: requests are only kept in the queue; no view shows them.
class PopupManager : public engine::Behaviour {
 public:
  std::deque<std::shared_ptr<PopUpInfo>> _popUpQueue;

  void onStart() { NotBuilt("PopupManager::onStart"); }
  std::shared_ptr<PopUpInfo> Build(PopupType type) { return std::make_shared<PopUpInfo>(type); }
  void Add(std::shared_ptr<PopUpInfo> popUp) { _popUpQueue.push_back(std::move(popUp)); }
  void Close(PopupType) { NotBuilt("PopupManager::Close"); }
  void ClearQueue() { _popUpQueue.clear(); }
};

}  // namespace game
