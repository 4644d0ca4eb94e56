#include "game/controls/constraint_rect_ui.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/rect_transform.h"

namespace game {

using namespace engine;

void ConstraintRectUI::Awake() {
  target = GetComponent<RectTransform>();
  if (!target) Log::Error("ConstraintRectUI {}: no RectTransform on its object", name());
}

void ConstraintRectUI::Update() {
  if (!Source || !target) return;
  const RectTransform& from = *Source;
  RectTransform& to = *target;
  // Depth first: the rectangle keeps x and y of the transform's local position in step with its
  // anchored position, so they are written after it.
  const Vector3 local = to.transform()->localPosition();
  to.transform()->SetLocalPosition(Vector3(local.x, local.y, from.transform()->localPosition().z));
  to.SetAnchors(from.anchorMin(), from.anchorMax());
  to.SetSizeDelta(from.sizeDelta());
  to.SetAnchoredPosition(from.anchoredPosition());
  to.transform()->SetLocalRotation(from.transform()->localRotation());
}

void ConstraintRectUI::Reflect(TypeBuilder<ConstraintRectUI>& t) {
  t.Field("Source", &ConstraintRectUI::Source).Field("target", &ConstraintRectUI::target);
}

}  // namespace game
