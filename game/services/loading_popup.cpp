/*
 * Slides a notice up into place while fading it in, and takes it out again on its close button or
 * a call from the manager. onStart measures the resting height and has to run before Open and
 * Close, which compute their slide ends from it. The tweens are held by the base class, so both
 * methods begin with StopShow to end those of the previous call.
 */
#include "game/services/loading_popup.h"

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

void LoadingPopup::onStart() {
  GameObject* c = content.Get();
  if (!c) return;
  canvasGroup = c->GetComponent<CanvasGroup>();
  rectTransform = c->GetComponent<RectTransform>();
  if (RectTransform* rt = rectTransform.Get()) {
    // With a resting y of 100 the panel is parked at 100 - 700 = -600. Running onStart again while
    // it is parked would take -600 as the resting height.
    startPos = rt->anchoredPosition().y;
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, startPos - initPos));
  }
}

void LoadingPopup::Open(const PopUpInfo& info) {
  StopShow();
  if (GameObject* c = content.Get()) c->SetActive(true);
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
  if (RichText* t = title.Get()) t->SetText(info.Title);
  if (RichText* b = body.Get()) b->SetText(info.Body);
  if (Button* x = close.Get()) BindButton(x, info.OnDismiss);
  if (RectTransform* rt = rectTransform.Get()) {
    // The slide starts from the parked height even when the last one was cut short.
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, startPos - initPos));
    SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos), fadeTime);
  }
  FadeTo(canvasGroup.Get(), 1, fadeTime);
  PlaySound(SoundsTitles::clickSilent);
}

void LoadingPopup::Close() {
  StopShow();
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(1);
  if (RectTransform* rt = rectTransform.Get())
    SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos - initPos), fadeTime);
  FadeTo(canvasGroup.Get(), 0, fadeTime);
  OnPopupClosed.Invoke(this);
  if (GameObject* c = content.Get()) c->SetActive(false);
  PlaySound(SoundsTitles::clickSilent);
}

void LoadingPopup::Reflect(TypeBuilder<LoadingPopup>& t) {
  using V = LoadingPopup;
  t.Field("animator", &V::animator)
      .Field("content", &V::content)
      .Field("title", &V::title)
      .Field("body", &V::body)
      .Field("close", &V::close);
}

}  // namespace game
