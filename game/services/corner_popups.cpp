/*
 * Drives two timed notices and an icon that turns in steps. Both popups fill their widgets in
 * Open, then their Update compares a clock with openTime and calls Close, which reports through
 * OnPopupClosed. In TopPopup openTime is the moment of opening, but in TeasingPopup it is the
 * deadline for closing. SimpleRotation is independent of both and runs on its own timer.
 */
#include "game/services/corner_popups.h"

#include "engine/core/time.h"
#include "engine/core/wall_clock.h"
#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

void TopPopup::Open(const PopUpInfo& info) {
  StopShow();
  openTime = WallClock::Now().ToUnixMilliseconds();
  isActive = true;
  if (Text* t = txtMessage.Get()) t->SetText(info.Body);
  if (Image* icon = imgIcon.Get()) {
    icon->gameObject()->SetActive(info.Image != nullptr);
    if (info.Image) icon->SetSprite(info.Image);
  }
  const size_t n = info.ButtonsActions.size();
  if (n > buttons.size())
    Log::Error("TopPopup: \"{}\" has {} buttons and the view {}; the rest are dropped", info.Body, n, buttons.size());
  // Walks the view's buttons, not the notice's, so buttons left over from an earlier notice are
  // hidden. With three view buttons and one action, the first is bound and the other two are
  // switched off. An empty slot still uses up its index, and so its action.
  for (size_t i = 0; i < buttons.size(); ++i) {
    Button* b = buttons[i].Get();
    if (!b) continue;
    b->gameObject()->SetActive(i < n);
    if (i >= n) continue;
    BindButton(b, info.ButtonsActions[i].Action());
    if (i < buttonTexts.size())
      if (Text* t = buttonTexts[i].Get()) t->SetText(info.ButtonsActions[i].Name());
  }
  if (GameObject* c = content.Get()) c->SetActive(true);
  Animate("Show");
  StartShow(RefreshLayout());
}

// Switches the fitter off and on again a moment later, so that it is enabled afresh after the new
// text is in place. The reference is resolved again after the wait.
Routine TopPopup::RefreshLayout() {
  if (ContentSizeFitter* f = fitter.Get()) f->SetEnabled(false);
  co_await WaitForSeconds(0.01f);
  if (ContentSizeFitter* f = fitter.Get()) f->SetEnabled(true);
}

void TopPopup::Update() {
  // The limit is 5000 milliseconds and the test is strict, so the notice closes on the first
  // update after that. isActive keeps a closed notice from being closed again on the next update.
  if (isActive && WallClock::Now().ToUnixMilliseconds() - openTime > static_cast<int64_t>(kShowSeconds * 1000)) Close();
}

void TopPopup::Close() {
  StopShow();
  // The layout routine may be stopped between its two steps, which would leave the fitter
  // disabled.
  if (ContentSizeFitter* f = fitter.Get()) f->SetEnabled(true);
  isActive = false;
  Animate("Close");
  if (Text* t = txtMessage.Get()) t->SetText("");
  // Drops the actions of this notice, so they do not outlive it on the reused buttons.
  for (auto& b : buttons)
    if (Button* x = b.Get()) x->onClick.RemoveAllListeners();
  if (GameObject* c = content.Get()) c->SetActive(false);
  OnPopupClosed.Invoke(this);
}

void TopPopup::Reflect(TypeBuilder<TopPopup>& t) {
  using V = TopPopup;
  t.Field("animator", &V::animator)
      .Field("content", &V::content)
      .Field("txtMessage", &V::txtMessage)
      .Field("imgIcon", &V::imgIcon)
      .Field("fitter", &V::fitter)
      .Field("buttons", &V::buttons)
      .Field("buttonTexts", &V::buttonTexts);
}

void TeasingPopup::Open(const PopUpInfo& info) {
  if (Text* t = teasingTitle.Get()) t->SetText(info.Title);
  if (Text* c = count.Get()) c->SetText(info.Body);
  // Stores the deadline: opened at game time 10, it is 13, and the first update past 13 closes the
  // teaser.
  openTime = Time::time() + kShowSeconds;
  if (GameObject* c = content.Get()) c->SetActive(true);
  Animate("onShow");
}

void TeasingPopup::Update() {
  if (openTime > 0 && Time::time() > openTime) Close();
}

void TeasingPopup::Close() {
  if (openTime <= 0) return;
  // Cleared before the listeners run, so a listener that calls Close again returns at the guard
  // and each opening is reported once.
  openTime = 0;
  Animate("onHide");
  OnPopupClosed.Invoke(this);
}

void TeasingPopup::Reflect(TypeBuilder<TeasingPopup>& t) {
  using V = TeasingPopup;
  t.Field("animator", &V::animator)
      .Field("teasingTitle", &V::teasingTitle)
      .Field("count", &V::count)
      .Field("content", &V::content);
}

void SimpleRotation::Start() { _startTime = Time::time(); }

void SimpleRotation::Update() {
  // At most one step is made per update, and the timer restarts from the current time, so a long
  // frame does not catch up on missed steps. With the defaults of 36 degrees every 0.05 seconds,
  // ten steps make a full turn in half a second or slightly more.
  if (Time::time() - _startTime < _timeStep) return;
  if (RectTransform* icon = _mainIcon.Get()) {
    Vector3 e = icon->transform()->localEulerAngles();
    e.z += _oneStepAngle;
    icon->transform()->SetLocalEulerAngles(e);
  }
  _startTime = Time::time();
}

void SimpleRotation::Reflect(TypeBuilder<SimpleRotation>& t) {
  using V = SimpleRotation;
  t.Field("_mainIcon", &V::_mainIcon).Field("_timeStep", &V::_timeStep).Field("_oneStepAngle", &V::_oneStepAngle);
}

}  // namespace game
