/*
 * Turns the state of the controls course into log lines by comparing it with what the previous
 * call saw. Look finds the hero, cart and crate by name, reads the camera rig, walker and
 * interaction sender into locals, logs what differs from the members, and copies the locals into
 * the members at the end. The comparisons need the old values, so that copy has to stay last. The
 * camera's pull-in is followed across calls by reachedFull_, pulledIn_, easingOut_ and closest_,
 * and Obstacle casts a ray to name what caused it.
 */
#include "apps/sandbox/controls_watch.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game/controls/avatar_overall_input.h"
#include "game/controls/camera_view_configuration.h"
#include "game/controls/camera_view_controller.h"
#include "game/controls/character_basic_controller.h"
#include "game/controls/input_hub_controller.h"
#include "game/controls/interaction_receiver_controller.h"
#include "game/controls/interaction_sender_controller.h"
#include "game/controls/mechanical_prompts_ui.h"
#include "game/controls/player_camera_controller.h"

namespace sandbox {

using engine::GameObject;
using engine::Log;
using engine::Transform;
using engine::Vector3;

namespace {

// Counted in comparing calls of Look, not in seconds, so the time between two position reports
// follows the frame rate.
constexpr int kReportFrames = 30;

// The words are chosen to fit after "moves by"; a mode without its own case, None among them,
// reads as "nothing".
const char* DeviceName(game::InputHubController::Mode mode) {
  switch (mode) {
    case game::InputHubController::Mode::Keyboard: return "the keyboard";
    case game::InputHubController::Mode::Mouse: return "the mouse";
    case game::InputHubController::Mode::Gamepad: return "a gamepad";
    case game::InputHubController::Mode::Touchscreen: return "the touch screen";
    default: return "nothing";
  }
}

std::string Place(Vector3 p) { return fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z); }

// What stands between the pivot and where the camera would hang at its full distance.
std::string Obstacle(const game::CameraViewController& view, const game::AvatarOverallInput* avatar) {
  // The ray runs from the pivot towards the camera's present place but reaches the full distance
  // plus 0.5, so it still meets the obstacle when the camera already hangs in front of it. With a
  // distance of 4 the ray is 4.5 long.
  const engine::Transform* pivot = view.Mode.Origin.Get();
  if (!pivot || !avatar) return "something";
  const Vector3 from = pivot->position();
  const Vector3 back = avatar->CameraPosition - from;
  // Below a length of 0.001 (squared, 1e-6) there is no usable direction to normalise.
  if (back.sqrMagnitude() < 1e-6f) return "something";
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, back.normalized(), view.Mode.Distance + 0.5f)) {
    if (!hit.collider || hit.collider->isTrigger()) continue;
    // Colliders under the avatar's own transform are passed over, or the avatar could be named as
    // its own obstacle.
    if (hit.collider->transform()->IsChildOf(avatar->transform())) continue;
    return "the " + hit.collider->name();
  }
  return "something";
}

// The prompt lines on one line, for the log.
std::string OneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // The search goes on from the place just replaced; this ends because " | " holds no newline.
  // "a\nb\n" loses its last newline above and becomes "a | b".
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, " | ");
  return text;
}

}  // namespace

void ControlsWatch::Look() {
  // With no hero at hand the course is searched again on each call, and clearing seen_ makes the
  // next full look introduce the course instead of comparing it with values from before.
  if (!hero_) {
    seen_ = false;
    GameObject* course = GameObject::Find("ControlsCourse");
    if (!course) return;
    Transform* hero = course->transform()->Find("Hero");
    Transform* cart = course->transform()->Find("Cart");
    Transform* crate = course->transform()->Find("Crate");
    // The references are stored only when the three objects are found together, so a half-built
    // course leaves hero_ empty and the search is repeated.
    if (!hero || !cart || !crate) return;
    hero_ = hero->gameObject();
    cart_ = cart->gameObject();
    crate_ = crate->gameObject();
  }
  GameObject* hero = hero_.Get();
  auto* rig = hero->GetComponentInChildren<game::PlayerCameraController>(true);
  auto* view = rig ? rig->GetComponent<game::CameraViewController>() : nullptr;
  auto* walker = hero->GetComponent<game::CharacterBasicController>();
  auto* sender = hero->GetComponent<game::InteractionSenderController>();
  // Returning here leaves the stored values untouched, so the next complete look compares with the
  // last complete one.
  if (!rig || !view || !walker || !sender) return;
  game::AvatarOverallInput* avatar = rig->ControllableAvatar.Get();
  const std::string driven = avatar ? avatar->name() : "nobody";
  auto* config = avatar ? avatar->GetComponent<game::CameraViewConfiguration>() : nullptr;
  const std::string mode = config ? config->activeMode() : "";
  // From here each lookup hangs on the one before: a missing layout, "Movement" child or component
  // gives null, which ends as "nothing" or an empty string rather than a failure.
  GameObject* layout = rig->lastAvatarLayout.Get();
  auto* movement = layout ? layout->transform()->Find("Movement") : nullptr;
  auto* hub = movement ? movement->gameObject()->GetComponent<game::InputHubController>() : nullptr;
  const std::string device = hub ? DeviceName(hub->inputMode()) : "nothing";
  auto* promptsUi = layout ? layout->GetComponentInChildren<game::MechanicalPromptsUI>() : nullptr;
  auto* label = promptsUi ? promptsUi->GetComponent<engine::Text>() : nullptr;
  const std::string prompts = label ? OneLine(label->text()) : "";
  auto* receiver = sender->Receiver();
  const std::string focus = receiver ? receiver->name() : "";
  Transform* heroParent = hero->transform()->parent();
  const std::string heroParentName = heroParent ? heroParent->name() : "";
  Transform* crateParent = crate_ ? crate_->transform()->parent() : nullptr;
  const std::string crateParentName = crateParent ? crateParent->name() : "";
  const bool grounded = walker->IsGrounded();
  const float distance = view->camDistance;
  const float full = view->Mode.Distance;
  const Vector3 at = hero->transform()->position();
  const float now = engine::Time::time();

  // The first look has nothing to compare with, so it only introduces the course; the members
  // filled at the end become the base for the second.
  if (!seen_) {
    seen_ = true;
    Log::Info("sandbox: the controls course is here: the hero stands at {}, the camera drives the {} in mode {}",
              Place(at), driven, mode);
    lastReport_ = at;
  } else {
    // A new avatar's line already names its mode, so a mode change gets its own line only while
    // the avatar stays the same.
    if (driven != driven_) Log::Info("sandbox: the camera now drives the {} (mode {}) at {:.2f} s", driven, mode, now);
    else if (mode != mode_) Log::Info("sandbox: the camera mode is now {} at {:.2f} s", mode, now);
    // Going over to None is not told but is still stored, so keyboard, none, keyboard gives the
    // keyboard line twice.
    if (device != device_ && hub && hub->inputMode() != game::InputHubController::Mode::None) Log::Info("sandbox: the {} moves by {} at {:.2f} s", driven, device, now);
    if (prompts != prompts_ && !prompts.empty()) Log::Info("sandbox: the prompts read: {}", prompts);
    if (grounded != grounded_)
      Log::Info("sandbox: the hero {} at {} at {:.2f} s", grounded ? "lands" : "leaves the ground", Place(at), now);
    if (focus != focus_) {
      // The name comes from focus_, since the current focus is already empty.
      if (focus.empty()) Log::Info("sandbox: the hero looks away from the {}", focus_);
      else Log::Info("sandbox: the hero looks at the {} at {:.2f} s", focus, now);
    }
    // Seating is read from the name of the hero's parent: a change to "Seat" is sitting down,
    // another change is told as getting out, with speed 0 when she has no Rigidbody.
    if (heroParentName != heroParent_) {
      if (heroParentName == "Seat") Log::Info("sandbox: the hero sits in the {} at {:.2f} s", cart_ ? cart_->name() : "", now);
      else {
        auto* body = hero->GetComponent<engine::Rigidbody>();
        Log::Info("sandbox: the hero gets out at {} at {:.1f} m/s", Place(at), body ? body->velocity().magnitude() : 0.0f);
      }
    }
    // Only a move directly under the hero counts as picking up; putting the crate down changes
    // crateParent_ without a line.
    if (crateParentName != crateParent_ && crateParent == hero->transform())
      Log::Info("sandbox: the hero picks up the {} at {:.2f} s", crate_->name(), now);
    if (driven != driven_) {
      // Another avatar, another mode: its camera starts from where the last one was.
      pulledIn_ = false;
      reachedFull_ = false;
    } else if (!pulledIn_ && reachedFull_ && full > 0 && distance < full - 0.2f) {
      // Reached only after the camera has once hung at full distance, so a new camera still on its
      // way out is not taken for a blocked one. With a full distance of 4, the pull-in starts
      // below 3.8 and ends above 3.95; the gap keeps small wavering from being told again and
      // again.
      pulledIn_ = true;
      closest_ = distance;
      Log::Info("sandbox: {} comes between the {} and the camera: the camera is pulled in to {:.1f} m at {:.2f} s",
                Obstacle(*view, avatar), driven, distance, now);
    } else if (pulledIn_ && distance < closest_) {
      // Follows the nearest point of the pull-in, which the easing-out line reports instead of the
      // current distance.
      closest_ = distance;
    } else if (pulledIn_ && !easingOut_ && distance > closest_ + 0.05f) {
      // Set once the camera is more than 0.05 beyond its nearest point, 1.55 for a nearest of 1.5,
      // and kept so that the line comes once per pull-in.
      easingOut_ = true;
      Log::Info("sandbox: the camera was pulled in to {:.1f} m and eases back out at {:.2f} s", closest_, now);
    }
    const bool outAtFull = full > 0 && distance > full - 0.05f;
    // Told on the first arrival at full distance and after a pull-in. It reads reachedFull_ before
    // the line below sets it; in the other order the first arrival would go untold.
    if (outAtFull && (!reachedFull_ || pulledIn_)) {
      Log::Info("sandbox: the camera hangs {:.1f} m behind the {} at {}", distance, driven,
                Place(avatar ? avatar->CameraPosition : Vector3()));
      pulledIn_ = false;
      easingOut_ = false;
    }
    if (outAtFull) reachedFull_ = true;
    if (++sinceReport_ >= kReportFrames) {
      sinceReport_ = 0;
      // The place is compared with the last one told, not the last one checked, so slow drift adds
      // up: at 0.02 per check the third check, at 0.06, gives a line. A hero standing still gives
      // none.
      if (Vector3::Distance(at, lastReport_) > 0.05f) {
        Log::Info("sandbox: the hero is at {}, the camera {:.1f} m behind at {}", Place(at), distance,
                  Place(avatar ? avatar->CameraPosition : Vector3()));
        lastReport_ = at;
      }
    }
  }
  driven_ = driven;
  mode_ = mode;
  device_ = device;
  prompts_ = prompts;
  focus_ = focus;
  heroParent_ = heroParentName;
  crateParent_ = crateParentName;
  grounded_ = grounded;
}

}  // namespace sandbox
