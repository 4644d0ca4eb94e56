/*
 * Gives popup views their common tools: tweens, a show routine, the close button and the closed
 * report. SlideTo, FadeTo, ScaleTo and ShakeScale store their tweens in tweens_, and StopShow ends
 * them together with the routine in show_. A view calls StopShow before it starts new motion, or
 * old and new tweens would drive the same property.
 */
#include "game/services/popup_base.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/services/sound_manager.h"

namespace game {

using namespace engine;

void PopUpBase::PlaySound(SoundsTitles title) { SoundManager::PlaySound(title); }

void PopUpBase::AddClosedHandler(PopupManager* manager, void (PopupManager::*handler)(PopUpBase*)) {
  OnPopupClosed.Add(manager, handler);
}

void PopUpBase::RemoveClosedHandler(PopupManager* manager, void (PopupManager::*handler)(PopUpBase*)) {
  OnPopupClosed.Remove(manager, handler);
}

void PopUpBase::Animate(const std::string& animation) {
  if (Animator* a = animator.Get()) a->Play(animation);
}

void PopUpBase::StopShow() {
  if (show_.IsRunning()) StopCoroutine(show_);
  show_ = {};
  for (Tween& t : tweens_) t.Kill();
  tweens_.clear();
}

// Assigning show_ does not stop a routine it named before; that one would run on out of StopShow's
// reach.
void PopUpBase::StartShow(Routine routine) { show_ = StartCoroutine(std::move(routine)); }

void PopUpBase::SlideTo(RectTransform* rt, Vector2 end, float seconds) {
  if (!rt) return;
  // The lambdas keep rt as a plain pointer, so it must outlive the tween.
  tweens_.push_back(Tweens::To([rt] { return rt->anchoredPosition(); },
                               [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, end, seconds)
                        .SetEase(Ease::OutElastic)
                        .SetTarget(rt));
}

void PopUpBase::FadeTo(CanvasGroup* group, float alpha, float seconds) {
  if (!group) return;
  tweens_.push_back(
      Tweens::To([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha, seconds)
          .SetTarget(group));
}

void PopUpBase::ScaleTo(Transform* t, float scale, float seconds) {
  if (t) tweens_.push_back(TweenScale(t, scale, seconds));
}

void PopUpBase::ShakeScale(Transform* t, float seconds, float strength) {
  if (t) tweens_.push_back(TweenShakeScale(t, seconds, Vector3(strength, strength, strength), 10, 90.0f));
}

void PopUpBase::BindButton(Button* button, std::function<void()> action) {
  if (!button) return;
  // Views bind again at each opening; without this, one press after the third opening would run
  // three actions.
  button->onClick.RemoveAllListeners();
  Ref<PopUpBase> self = this;
  button->onClick.AddListener(
      [self, action = std::move(action)] {
        // The action may destroy the view, so Close is reached through the handle. With an empty
        // action the press just closes.
        if (action) action();
        if (PopUpBase* v = self.Get()) v->Close();
      },
      this);
}

}  // namespace game
