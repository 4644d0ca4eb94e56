/*
 * Turns screen touches and pointer events into the VirtualInput values of on-screen widgets. The
 * stick, steer and trackpad widgets look up a touch inside their anchor zone through FindTouch and
 * write a direction or an axis in Process, while the button is driven by pointer events. Stick and
 * steer also watch for the start of a touch in Update, because Process does not run in every
 * frame. The button uses Update to finish a release that PointerUp only noted.
 */
#include "game/controls/touchscreen_controllers.h"

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"

namespace game {

using namespace engine;

namespace {

float Signed(float v, bool invert) { return invert ? -v : v; }

}  // namespace

void TouchscreenControllerBase::Awake() {
  rectTransform = GetComponent<RectTransform>();
  if (!rectTransform) Log::Error("{}: a touch widget needs a RectTransform; it reads no touches", name());
}

std::optional<Touch> TouchscreenControllerBase::FindTouch() const {
  const RectTransform* rt = rectTransform.Get();
  if (rt == nullptr) return std::nullopt;
  const Vector2 min = rt->anchorMin(), max = rt->anchorMax();
  const float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
  for (const Touch& touch : Input::touches()) {
    const float x = touch.position.x / width, y = touch.position.y / height;
    if (min.x <= x && x < max.x && min.y <= y && y < max.y) return touch;
  }
  return std::nullopt;
}

// Touch button

void TouchscreenButtonController::Start() {
  // A button that was already assigned is kept; the lookup only fills an empty ref.
  if (!button) button = GetComponent<Button>();
  auto* trigger = gameObject()->AddComponent<EventTrigger>();
  // The listeners capture a ref instead of a bare pointer, so an event that arrives after this
  // component is gone is ignored.
  const Ref<TouchscreenButtonController> self(this);
  trigger->AddListener(EventTriggerType::PointerDown, [self](PointerEventData&) {
    if (self) self->PointerDown();
  });
  trigger->AddListener(EventTriggerType::PointerUp, [self](PointerEventData&) {
    if (self) self->PointerUp();
  });
}

void TouchscreenButtonController::PointerDown() {
  releaseFrame = -1;  // a press within the release frame keeps the button down
  VirtualInput.SetIsPressed(true);
}

// Only notes the frame; the input stays pressed until Update or OnDisable clears it. Without a
// press there is nothing to release, and releaseFrame stays at -1.
void TouchscreenButtonController::PointerUp() {
  if (VirtualInput.isPressed()) releaseFrame = Time::frameCount();
}

void TouchscreenButtonController::Update() {
  // The comparison is strict, so the release waits for a later frame. With down and up both in
  // frame 100, Update in frame 100 leaves the button pressed and Update in frame 101 clears it.
  if (releaseFrame >= 0 && Time::frameCount() > releaseFrame) {
    releaseFrame = -1;
    VirtualInput.SetIsPressed(false);
  }
}

void TouchscreenButtonController::OnDisable() {
  // No updates come while disabled; a release already under way finishes now.
  if (releaseFrame < 0) return;
  releaseFrame = -1;
  VirtualInput.SetIsPressed(false);
}

// Joystick

TouchscreenJoystickController::TouchscreenJoystickController() {
  // Matches the one member of VirtualInput that Process writes.
  VirtualInput.Type = AvatarOverallInput::InputType::Direction;
}

// Scales the drag from StartPosition into a direction. At the default sensitivity of 0.01, a drag
// of (30, 40) pixels gives (0.3, 0.4), while (300, 0) gives (3, 0), which is shortened to (1, 0).
void TouchscreenJoystickController::Process() {
  const auto touch = FindTouch();
  if (!touch) {
    VirtualInput.Direction = Vector2::zero;
    return;
  }
  if (touch->phase == TouchPhase::Began) StartPosition = touch->position;
  const Vector2 d = touch->position - StartPosition;
  Vector2 direction(Signed(d.x * HorizontalSensitivity, HorizontalInvert),
                    Signed(d.y * VerticalSensitivity, VerticalInvert));
  // Only longer vectors are normalised, so a short drag keeps its length and gives a partial
  // deflection. A vector of length zero never gets here.
  if (direction.sqrMagnitude() > 1.0f) direction = direction.normalized();
  VirtualInput.Direction = direction;
}

// Physics steps do not fall in every frame; the frame a finger goes down is also caught here.
void TouchscreenJoystickController::Update() {
  const auto touch = FindTouch();
  if (touch && touch->phase == TouchPhase::Began) StartPosition = touch->position;
}

// Steer

TouchscreenSteerController::TouchscreenSteerController() { VirtualInput.Type = AvatarOverallInput::InputType::Axis; }

void TouchscreenSteerController::Process() {
  const auto touch = FindTouch();
  if (!touch) {
    VirtualInput.Axis = 0.0f;
    StartPosition = Vector2::zero;
    return;
  }
  if (touch->phase == TouchPhase::Began) StartPosition = touch->position;
  // At a sensitivity of 0.01, 40 pixels to the right give 0.4, and 250 pixels to the left give
  // -2.5, which is held at -1. Invert is applied before the clamp, which works because the range
  // is symmetric.
  VirtualInput.Axis = MathF::Clamp(Signed((touch->position.x - StartPosition.x) * Sensitivity, Invert), -1.0f, 1.0f);
}

// Takes only the start point; the axis itself changes in Process.
void TouchscreenSteerController::Update() {
  const auto touch = FindTouch();
  if (touch && touch->phase == TouchPhase::Began) StartPosition = touch->position;
}

// Trackpad

TouchscreenTrackpadController::TouchscreenTrackpadController() {
  VirtualInput.Type = AvatarOverallInput::InputType::Direction;
}

// Uses the touch's own movement and so needs neither a start point nor an Update. Nothing is
// clamped: 12 pixels at a sensitivity of 1 give 12, and a resting finger gives zero.
void TouchscreenTrackpadController::Process() {
  const auto touch = FindTouch();
  if (!touch) {
    VirtualInput.Direction = Vector2::zero;
    return;
  }
  VirtualInput.Direction = Vector2(Signed(touch->deltaPosition.x * HorizontalSensitivity, HorizontalInvert),
                                   Signed(touch->deltaPosition.y * VerticalSensitivity, VerticalInvert));
}

// Stored fields

void TouchscreenButtonController::Reflect(TypeBuilder<TouchscreenButtonController>& t) {
  t.Base<InputComponentController>().Field("button", &TouchscreenButtonController::button);
}

void TouchscreenJoystickController::Reflect(TypeBuilder<TouchscreenJoystickController>& t) {
  using C = TouchscreenJoystickController;
  // StartPosition is registered but excluded from storing, since it only describes a touch in
  // progress.
  t.Base<InputComponentController>()
      .Field("HorizontalInvert", &C::HorizontalInvert)
      .Field("HorizontalSensitivity", &C::HorizontalSensitivity)
      .Field("VerticalInvert", &C::VerticalInvert)
      .Field("VerticalSensitivity", &C::VerticalSensitivity)
      .Field("StartPosition", &C::StartPosition)
      .Exclude("StartPosition");
}

void TouchscreenSteerController::Reflect(TypeBuilder<TouchscreenSteerController>& t) {
  using C = TouchscreenSteerController;
  t.Base<InputComponentController>()
      .Field("Invert", &C::Invert)
      .Field("Sensitivity", &C::Sensitivity)
      .Field("StartPosition", &C::StartPosition)
      .Exclude("StartPosition");
}

void TouchscreenTrackpadController::Reflect(TypeBuilder<TouchscreenTrackpadController>& t) {
  using C = TouchscreenTrackpadController;
  t.Base<InputComponentController>()
      .Field("HorizontalInvert", &C::HorizontalInvert)
      .Field("HorizontalSensitivity", &C::HorizontalSensitivity)
      .Field("VerticalInvert", &C::VerticalInvert)
      .Field("VerticalSensitivity", &C::VerticalSensitivity);
}

}  // namespace game
