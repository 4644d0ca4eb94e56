/*
 * Switches a placeholder panel's content on and off and records each call as not built, under the
 * name the subclass gives.
 */
#include "game/ui/panel_view.h"

#include <fmt/format.h>

#include "engine/reflect/type_builder.h"

namespace game {

using namespace engine;

void PanelView::Show() {
  if (GameObject* c = content.Get()) c->SetActive(true);
  NotBuilt(fmt::format("{}::Show", ViewName()));
}

void PanelView::Hide() {
  if (GameObject* c = content.Get()) c->SetActive(false);
  NotBuilt(fmt::format("{}::Hide", ViewName()));
}

// The body is visible only in this source, so the Reflect of a new panel that uses it belongs here
// too.
template <class T>
void PanelView::ReflectPanel(TypeBuilder<T>& t) {
  t.Field("content", &T::content);
}

void StageView::Reflect(TypeBuilder<StageView>& t) { ReflectPanel(t); }
void OfferUI::Reflect(TypeBuilder<OfferUI>& t) { ReflectPanel(t); }

}  // namespace game
