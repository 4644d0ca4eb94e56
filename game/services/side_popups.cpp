/*
 * Drives two timed popups through one shared coroutine. Open stops any running show, fills the
 * views and starts Show, which animates, waits and ends by calling the virtual Close; Close stops
 * the show and runs Hide. The two popups differ in when they invoke OnPopupClosed: DialogPopup
 * does it on closing, Congrat already on opening.
 */
#include "game/services/side_popups.h"

#include <algorithm>
#include <cctype>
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

namespace {

// An unassigned view gives a null entry, so the list handed to Show can contain nulls.
Transform* Of(Component* c) { return c ? c->transform() : nullptr; }

// An empty string counts as blank too, because all_of is true for an empty range. The unsigned
// char parameter matters: isspace is undefined for negative char values.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isspace(ch) != 0; });
}

}  // namespace

void SidePopup::onStart() {
  if (CanvasGroup* g = canvasGroup.Get()) g->gameObject()->SetActive(false);
}

// Show slides to minus this value and Hide starts from there: a width of 400 gives an x of -200.
// Without a rect transform it is 0.
float SidePopup::HalfWidth() const {
  RectTransform* rt = rectTransform.Get();
  return rt ? rt->rect().width / 2 : 0;
}

// `parts` is taken by value because the coroutine outlives the Open call that built the list. The
// shake starts after 0.5 s, halfway through the 1 s slide, and `delay` counts from there:
// DialogPopup's 10 gives a close about 10.5 s after opening.
Routine SidePopup::Show(std::vector<Transform*> parts, float initPos, float delay, float shakeSize) {
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
  if (RectTransform* rt = rectTransform.Get()) {
    rt->transform()->SetLocalPosition(Vector3(-initPos, 0, 0));
    SlideTo(rt, Vector2(-HalfWidth(), 0), fadeTime);
  }
  FadeTo(canvasGroup.Get(), 1, fadeTime);
  co_await WaitForSeconds(0.5f);
  for (Transform* p : parts) ShakeScale(p, 0.5f, shakeSize);
  co_await WaitForSeconds(delay);
  // Close stops the show routine; this is its last step.
  show_ = {};
  // The call is virtual: a DialogPopup reports its closing here, a Congrat only slides out.
  Close();
}

void SidePopup::Hide(float initPos) {
  if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(1);
  if (RectTransform* rt = rectTransform.Get()) {
    rt->transform()->SetLocalPosition(Vector3(-HalfWidth(), 0, 0));
    SlideTo(rt, Vector2(initPos, 0), fadeTime);
  }
  FadeTo(canvasGroup.Get(), 0, fadeTime);
  if (CanvasGroup* g = canvasGroup.Get()) g->gameObject()->SetActive(false);
}

void DialogPopup::Open(const PopUpInfo& info) {
  // Without this, the timer of an earlier show would go on and close the new content too soon.
  StopShow();
  if (CanvasGroup* g = canvasGroup.Get()) g->gameObject()->SetActive(true);
  if (RichText* t = title.Get()) t->SetText(info.Title);
  if (RichText* b = body.Get()) b->SetText(info.Body);
  if (Image* p = pic.Get()) p->SetSprite(info.Image);
  StartShow(Show({Of(pic.Get()), Of(title.Get()), Of(body.Get())}, initPos, delay, shakeSize));
}

void DialogPopup::Close() {
  StopShow();
  OnPopupClosed.Invoke(this);
  Hide(initPos);
}

void DialogPopup::Reflect(TypeBuilder<DialogPopup>& t) {
  using V = DialogPopup;
  t.Field("animator", &V::animator)
      .Field("canvasGroup", &V::canvasGroup)
      .Field("rectTransform", &V::rectTransform)
      .Field("title", &V::title)
      .Field("body", &V::body)
      .Field("pic", &V::pic);
}

void Congrat::Open(const PopUpInfo& info) {
  StopShow();
  if (CanvasGroup* g = canvasGroup.Get()) g->gameObject()->SetActive(true);
  if (Text* t = fishTitle.Get()) t->SetText(info.Title);
  if (Text* w = fishWeight.Get()) w->SetText(info.Body);
  if (Image* p = fishPic.Get()) p->SetSprite(info.Image);
  // Text made only of spaces counts as no experience; the panel is then hidden and its old text
  // and stars are left untouched.
  const bool experience = !Blank(info.Experience);
  if (GameObject* panel = experincePanel.Get()) panel->SetActive(experience);
  if (experience) {
    if (Text* e = expTxt.Get()) e->SetText(info.Experience);
    for (size_t i = 0; i < stars.size(); ++i)
      if (Image* s = stars[i].Get()) s->SetEnabled(info.StarsCount >= static_cast<int>(i));
  }
  // The queue may move on while this one is still on screen.
  OnPopupClosed.Invoke(this);
  StartShow(Show({Of(fishPic.Get()), Of(fishTitle.Get()), Of(fishWeight.Get())}, initPos, delay, shakeSize));
}

// Invokes no OnPopupClosed, since Open has done so already and a second call would report the same
// popup twice.
void Congrat::Close() {
  StopShow();
  Hide(initPos);
}

void Congrat::Reflect(TypeBuilder<Congrat>& t) {
  using V = Congrat;
  t.Field("animator", &V::animator)
      .Field("canvasGroup", &V::canvasGroup)
      .Field("rectTransform", &V::rectTransform)
      .Field("fishTitle", &V::fishTitle)
      .Field("fishWeight", &V::fishWeight)
      .Field("expTxt", &V::expTxt)
      .Field("fishPic", &V::fishPic)
      .Field("stars", &V::stars)
      .Field("experincePanel", &V::experincePanel);
}

}  // namespace game
