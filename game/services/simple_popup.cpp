/*
 * Shows a popup that waits for the player, with no timer to close it. onStart records the resting
 * height and parks the panel below it; Open fills the views, binds the buttons and starts the Show
 * animation; Close clears the content, slides back down and reports through OnPopupClosed.
 * startPos links these steps, so onStart has to run before the first Open.
 */
#include "game/services/simple_popup.h"

#include "engine/core/log.h"
#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

namespace {

// Changes y only, so the x set in the layout survives.
void SetY(RectTransform* rt, float y) {
  if (!rt) return;
  Vector2 p = rt->anchoredPosition();
  p.y = y;
  rt->SetAnchoredPosition(p);
}

}  // namespace

void SimplePopup::onStart() {
  if (GameObject* c = content.Get()) canvasGroup = c->GetComponent<CanvasGroup>();
  if (RectTransform* rt = rectTransform.Get()) {
    // The layout position is read before the panel is moved: a y of 100 is kept as startPos and
    // the panel goes to -600.
    startPos = rt->anchoredPosition().y;
    SetY(rt, startPos - initPos);
  }
}

void SimplePopup::Open(const PopUpInfo& info) {
  StopShow();
  if (GameObject* c = content.Get()) c->SetActive(true);
  if (RichText* t = Title.Get()) t->SetText(info.Title);
  if (RichText* m = Message.Get()) m->SetText(info.Body);
  if (Image* icon = ImgIcon.Get()) {
    icon->gameObject()->SetActive(info.Image != nullptr);
    if (info.Image) {
      icon->SetSprite(info.Image);
      icon->SetEnabled(true);
    }
  }
  const size_t count = info.ButtonsActions.size();
  if (count > buttons.size())
    Log::Error("SimplePopup: \"{}\" has {} buttons and the view {}; the rest are dropped", info.Title, count,
               buttons.size());
  // Walks the view's buttons, not the content's, so surplus actions are never indexed. With 2
  // actions and 3 buttons, the first two are bound and the third is hidden.
  for (size_t i = 0; i < buttons.size(); ++i) {
    Button* b = buttons[i].Get();
    if (!b) continue;
    b->gameObject()->SetActive(i < count);
    if (i >= count) continue;
    const ButtonAction& a = info.ButtonsActions[i];
    BindButton(b, a.Action());
    b->SetInteractable(a.isActive());
    // Labels pair with buttons by index, and the label list may be the shorter one.
    if (i < buttonTexts.size())
      if (RichText* t = buttonTexts[i].Get()) t->SetText(a.Name());
  }
  if (Button* x = close.Get()) BindButton(x, info.OnDismiss);
  StartShow(Show());
}

// The parts start at 0.4 of their size and grow to full size only after 0.5 s, when the panel is
// halfway through its slide.
Routine SimplePopup::Show() {
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
  Transform* parts[] = {ImgIcon ? ImgIcon->transform() : nullptr, Title ? Title->transform() : nullptr,
                        Message ? Message->transform() : nullptr};
  for (Transform* p : parts)
    if (p) p->SetLocalScale(Vector3(0.4f, 0.4f, 0.4f));
  RectTransform* rt = rectTransform.Get();
  if (rt) {
    // Returns the panel to the low position first, so opening it again while it is up replays the
    // whole slide.
    SetY(rt, startPos - initPos);
    SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos), fadeTime);
  }
  FadeTo(canvasGroup.Get(), 1, fadeTime);
  PlaySound(SoundsTitles::clickSilent);
  co_await WaitForSeconds(0.5f);
  for (Transform* p : parts) ScaleTo(p, 1, 0.5f);
}

void SimplePopup::Close() {
  StopShow();
  if (GameObject* c = content.Get()) c->SetActive(false);
  if (RichText* t = Title.Get()) t->SetText("");
  if (RichText* m = Message.Get()) m->SetText("");
  // Drops the callbacks bound by Open, so those of this content do not stay on the buttons.
  for (auto& b : buttons)
    if (Button* x = b.Get()) x->onClick.RemoveAllListeners();
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(1);
  if (RectTransform* rt = rectTransform.Get()) SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos - initPos), fadeTime);
  FadeTo(canvasGroup.Get(), 0, fadeTime);
  // Comes after the clearing above, so content that a handler opens from here is not wiped by it.
  OnPopupClosed.Invoke(this);
}

void SimplePopup::Reflect(TypeBuilder<SimplePopup>& t) {
  using V = SimplePopup;
  t.Field("animator", &V::animator)
      .Field("content", &V::content)
      .Field("Title", &V::Title)
      .Field("Message", &V::Message)
      .Field("ImgIcon", &V::ImgIcon)
      .Field("close", &V::close)
      .Field("buttons", &V::buttons)
      .Field("buttonTexts", &V::buttonTexts)
      .Field("rectTransform", &V::rectTransform);
}

}  // namespace game
