#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/services/popup_manager.h"
#include "game/services/sounds_titles.h"

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

/// Base of every popup view: the kind it answers, its close report and its animator.
class PopUpBase : public engine::Behaviour {
 public:
  /// The view's animator, set in the content.
  engine::Ref<engine::Animator> animator;
  /// Raised when the view tells the queue it may move on.
  engine::Event<PopUpBase*> OnPopupClosed;

  /// Plays a view's sound cue by title through the sound service.
  static void PlaySound(SoundsTitles title);

  virtual PopupType GetPopupType() = 0;
  /// One-time preparation, called by the manager at registration.
  virtual void onStart() {}
  virtual void AddClosedHandler(PopupManager* manager, void (PopupManager::*handler)(PopUpBase*));
  virtual void RemoveClosedHandler(PopupManager* manager, void (PopupManager::*handler)(PopUpBase*));
  virtual void Open(const PopUpInfo& info) = 0;
  virtual void Close() = 0;
  /// Plays the animator state of that name.
  void Animate(const std::string& animation);

 protected:
  /// Stops the show routine and kills the view's tweens, so a reopen or a close starts clean.
  void StopShow();
  /// Starts the show routine after StopShow.
  void StartShow(engine::Routine routine);
  /// Slides the anchored position to `end` over `seconds` with the out-elastic ease.
  void SlideTo(engine::RectTransform* rt, engine::Vector2 end, float seconds);
  void FadeTo(engine::CanvasGroup* group, float alpha, float seconds);
  void ScaleTo(engine::Transform* t, float scale, float seconds);
  void ShakeScale(engine::Transform* t, float seconds, float strength);
  /// Binds `button` to run `action` then Close, pressable when `pressable`; earlier bindings go.
  void BindButton(engine::Button* button, std::function<void()> action);

  engine::Coroutine show_;
  std::vector<engine::Tween> tweens_;
};

}  // namespace game
