#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"

namespace engine {
class Sprite;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class PopUpBase;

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
  /// Runs when the view's close button dismisses the popup (not when one of its buttons does).
  std::function<void()> OnDismiss;

  PopUpInfo& AddTitle(std::string title) { Title = std::move(title); return *this; }
  PopUpInfo& AddBody(std::string body) { Body = std::move(body); return *this; }
  PopUpInfo& AddImage(std::shared_ptr<engine::Sprite> icon) { Image = std::move(icon); return *this; }
  PopUpInfo& AddButton(std::string name, std::function<void()> action, bool isActive) {
    ButtonsActions.emplace_back(std::move(name), std::move(action), isActive);
    return *this;
  }
  PopUpInfo& AddCongratulationInfo(std::string title, std::string weight, std::string money, std::string exp,
                                   int stars_count) {
    Title = std::move(title);
    Weight = std::move(weight);
    Money = std::move(money);
    Experience = std::move(exp);
    StarsCount = stars_count;
    return *this;
  }
  PopUpInfo& AddDismiss(std::function<void()> onDismiss) { OnDismiss = std::move(onDismiss); return *this; }
};

/// The popup queue: shows requests one at a time, in order, each on the registered view of its kind,
/// and moves on when that view reports closed.
class PopupManager : public engine::Behaviour {
 public:
  /// Waiting requests, first in first out.
  std::deque<std::shared_ptr<PopUpInfo>> _popUpQueue;
  /// The views by kind, built by onStart from the object's direct children.
  std::map<PopupType, engine::Ref<PopUpBase>> popUps;
  /// Raised with true when a view other than a middle tip opens, with false when a view reports closed.
  static inline engine::Event<bool> PopupOpen;
  /// Raised with every request handed to Add, before it is queued or refused.
  static inline engine::Event<const std::shared_ptr<PopUpInfo>&> Requested;
  /// A view is open and has not reported closed yet.
  bool _isWaiting = false;
  /// The request opened last (kept after it closes; the headless runner and tests read it).
  std::shared_ptr<PopUpInfo> lastOpened;

  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    PopupOpen.Clear();
    Requested.Clear();
  }

  /// Builds the registry: the first active view of each kind among the direct children, in order.
  void onStart();
  /// A new request of that kind; nothing is shown until it is added.
  std::shared_ptr<PopUpInfo> Build(PopupType popupType);
  /// Queues the request and shows it when nothing is waiting. A kind with no view is refused.
  void Add(std::shared_ptr<PopUpInfo> popUp);
  /// Closes the registered view of that kind; an unknown kind does nothing.
  void Close(PopupType popupType);
  /// Drops the waiting requests and closes the view that is waiting to report.
  void ClearQueue();
  /// Whether a view of that kind is registered.
  bool IsRegistered(PopupType popupType) const;
  /// The view the queue waits for, or none.
  PopUpBase* openView() const;

  static void Reflect(engine::TypeBuilder<PopupManager>& t);

 private:
  void TryOpenNext();
  void OnPopupClosed(PopUpBase* view);
  bool registryBuilt_ = false;
  /// Inside TryOpenNext: a view reporting closed while it opens lets the running loop go on.
  bool opening_ = false;
  engine::Ref<PopUpBase> openView_;
};

/// Name of a popup kind ("Simple", "MiddleTip"), for log lines.
const char* ToString(PopupType type);

}  // namespace game
