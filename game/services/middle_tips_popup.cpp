/*
 * Drops a tip in from above, lets it grow, then takes it away on a timer. Open replaces a running
 * tip with a new Show routine, which reports closed at its start, so the popup queue does not wait
 * for the tip to leave. Close therefore makes no report and just runs the way out.
 */
#include "game/services/middle_tips_popup.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

void MiddleTipsPopup::onStart() {
  if (CanvasGroup* g = canvasGroup.Get()) rectTransform = g->GetComponent<RectTransform>();
  if (RectTransform* rt = rectTransform.Get()) {
    startPos = rt->anchoredPosition().y;
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, startPos + initPos));
  }
}

void MiddleTipsPopup::Open(const PopUpInfo& info) {
  StopShow();
  StartShow(Show(info.Title));
}

// The text is taken by value because the routine can outlive the request that Open was given.
Routine MiddleTipsPopup::Show(std::string text) {
  OnPopupClosed.Invoke(this);
  if (Text* m = message.Get()) m->SetText(std::move(text));
  CanvasGroup* g = canvasGroup.Get();
  if (g) {
    g->SetAlpha(0);
    g->transform()->SetLocalScale(Vector3(0.2f, 0.2f, 0.2f));
  }
  if (RectTransform* rt = rectTransform.Get()) {
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, startPos + initPos));
    SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos), fadeTime);
  }
  FadeTo(g, 1, fadeTime);
  co_await WaitForSeconds(0.5f);
  // The group is fetched again, since it may have been destroyed during the wait.
  if (CanvasGroup* group = canvasGroup.Get()) ScaleTo(group->transform(), 1, 0.5f);
  // kStay is counted from the start of the growth, so Close comes about 0.5 + 4 = 4.5 seconds into
  // the routine.
  co_await WaitForSeconds(kStay);
  // Close calls StopShow, which would stop the very routine that is running here if show_ still
  // named it.
  show_ = {};
  Close();
}

void MiddleTipsPopup::Close() {
  StopShow();
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(1);
  if (RectTransform* rt = rectTransform.Get())
    SlideTo(rt, Vector2(rt->anchoredPosition().x, startPos + initPos), fadeTime);
  FadeTo(canvasGroup.Get(), 0, fadeTime);
}

void MiddleTipsPopup::Reflect(TypeBuilder<MiddleTipsPopup>& t) {
  using V = MiddleTipsPopup;
  t.Field("animator", &V::animator).Field("message", &V::message).Field("canvasGroup", &V::canvasGroup);
}

}  // namespace game
