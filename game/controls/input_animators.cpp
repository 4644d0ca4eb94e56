/*
 * Three display components that read input state every frame and never write it back. The button
 * one forwards a hub's pressed flag to an animator. The two touch ones remember the authored
 * colours in Start, then in Update either paint their graphics transparent or restore those
 * colours and place the graphics from the controller's values.
 */
#include "game/controls/input_animators.h"

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/touchscreen_controllers.h"

namespace game {

using namespace engine;

namespace {

// Hiding is done by colour alone, so the objects stay active and Update can show them again.
constexpr Color kHidden(0.0f, 0.0f, 0.0f, 0.0f);

// Returns null for a missing graphic, a graphic without a parent or a parent without a
// RectTransform; placement is then skipped.
RectTransform* ParentRectOf(const Graphic* g) {
  if (g == nullptr) return nullptr;
  const Transform* parent = g->transform()->parent();
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Places a graphic's transform at a screen point, as a local point of its parent rect.
void PlaceAtScreenPoint(Graphic* g, const RectTransform* parentRect, const Canvas* canvas, Vector2 screenPoint) {
  if (parentRect == nullptr) return;
  const Camera* camera = canvas ? canvas->eventCamera() : nullptr;
  Vector2 local;
  // When the point can't be mapped onto the rect, the graphic stays where it was.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRect, screenPoint, camera, local)) return;
  const Vector3 at = g->transform()->localPosition();
  g->transform()->SetLocalPosition(Vector3(local.x, local.y, at.z));
}

}  // namespace

// Button

void InputButtonAnimator::Start() { animator = GetComponent<Animator>(); }

void InputButtonAnimator::Update() {
  if (!animator || !hub) return;
  animator->SetBool("IsPressed", hub->Input().isPressed());
}

// Joystick

void TouchscreenJoystickAnimator::Start() {
  // Must happen before the first Update, which may paint the graphics transparent; read later, the
  // hidden colour would be taken as the authored one.
  if (Base) baseColor = Base->color();
  if (Button) buttonColor = Button->color();
  joystickRect = ParentRectOf(Base.Get());
  canvas = GetComponentInParent<Canvas>();
}

void TouchscreenJoystickAnimator::Update() {
  if (!Controller || !Base || !Button) return;
  if (!Controller->IsActive()) {
    Base->SetColor(kHidden);
    Button->SetColor(kHidden);
    return;
  }
  Base->SetColor(baseColor);
  Button->SetColor(buttonColor);
  PlaceAtScreenPoint(Base.Get(), joystickRect.Get(), canvas.Get(), Controller->StartPosition);
  const float width = Base->rectTransform()->rect().width;
  // With a base 200 wide, a Direction of (0.5, 0) puts the knob at local x = 100.
  const Vector2 knob = Controller->VirtualInput.Direction * width;
  const Vector3 at = Button->transform()->localPosition();
  Button->transform()->SetLocalPosition(Vector3(knob.x, knob.y, at.z));
}

// Steer

void TouchscreenSteerAnimator::Start() {
  if (Steer) steerColor = Steer->color();
  steerRect = ParentRectOf(Steer.Get());
  canvas = GetComponentInParent<Canvas>();
}

void TouchscreenSteerAnimator::Update() {
  if (!Controller || !Steer) return;
  if (!Controller->IsActive()) {
    Steer->SetColor(kHidden);
    return;
  }
  Steer->SetColor(steerColor);
  PlaceAtScreenPoint(Steer.Get(), steerRect.Get(), canvas.Get(), Controller->StartPosition);
  const Vector3 euler = Steer->transform()->localEulerAngles();
  // Only z is replaced. An Axis of -0.5 with the default SteerAngle of 45 gives -22.5 degrees.
  Steer->transform()->SetLocalEulerAngles(Vector3(euler.x, euler.y, Controller->VirtualInput.Axis * SteerAngle));
}

// Stored fields

void InputButtonAnimator::Reflect(TypeBuilder<InputButtonAnimator>& t) {
  t.Field("hub", &InputButtonAnimator::hub);
}

void TouchscreenJoystickAnimator::Reflect(TypeBuilder<TouchscreenJoystickAnimator>& t) {
  using C = TouchscreenJoystickAnimator;
  // The colours, rect and canvas are left out because Start derives them again.
  t.Field("Base", &C::Base).Field("Button", &C::Button).Field("Controller", &C::Controller);
}

void TouchscreenSteerAnimator::Reflect(TypeBuilder<TouchscreenSteerAnimator>& t) {
  using C = TouchscreenSteerAnimator;
  t.Field("Steer", &C::Steer).Field("SteerAngle", &C::SteerAngle).Field("Controller", &C::Controller);
}

}  // namespace game
