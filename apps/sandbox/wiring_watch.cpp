/*
 * Samples the pieces of the scene object "WiringArea" and logs how they differ from the previous
 * sample. The first look after the area appears only records a baseline, and later looks compare
 * against it. Pieces are found by name each time, so no pointer is kept across a level change.
 */
#include "apps/sandbox/wiring_watch.h"

#include "engine/core/core.h"
#include "game/kit/object_color_visual.h"
#include "game/kit/object_state_controller.h"

namespace sandbox {

using engine::GameObject;
using engine::Log;
using engine::Transform;

void WiringWatch::Look() {
  GameObject* area = GameObject::Find("WiringArea");
  if (!area) {
    // Forgetting the baseline keeps the next level's area from being compared with this one's last
    // state.
    seen_ = false;
    return;
  }
  Transform* root = area->transform();
  Transform* panel = root->Find("Door/Panel");
  Transform* lamp = root->Find("Lamp");
  Transform* spawner = root->Find("Spawner");
  Transform* crate = root->Find("TeleportCrate");
  Transform* pad = root->Find("Pad");
  Transform* sign = root->Find("Sign");
  // A missing panel reads as an open door.
  const bool doorShut = panel && panel->gameObject()->activeSelf();
  auto* colour = lamp ? lamp->gameObject()->GetComponent<game::ObjectColorVisual>() : nullptr;
  const bool lampLit = colour && colour->enabled();
  const int spawned = spawner ? spawner->childCount() : 0;
  // Being within one unit of the pad counts as on it, so the crate need not match its position
  // exactly.
  const bool onPad = crate && pad && engine::Vector3::Distance(crate->position(), pad->position()) < 1.0f;
  auto* states = sign ? sign->gameObject()->GetComponent<game::ObjectStateController>() : nullptr;
  const std::string signState = states ? states->StateName() : "";
  const float now = engine::Time::time();
  if (!seen_) {
    // A fresh look at a level just loaded: take its state as it stands.
    seen_ = true;
    Log::Info("sandbox: the wiring area is here: the door {}, the sign reads \"{}\"", doorShut ? "shut" : "open",
              signState);
  } else {
    if (doorShut != doorShut_) Log::Info("sandbox: the wiring area's door {} at {:.2f} s", doorShut ? "shuts" : "opens", now);
    if (lampLit != lampLit_) Log::Info("sandbox: the lamp {} at {:.2f} s", lampLit ? "changes colour" : "goes back", now);
    // Only growth is told: two crates in one frame give one line, and a falling count is just
    // stored.
    if (spawned > spawned_) Log::Info("sandbox: the spawner puts out a crate at {:.2f} s", now);
    if (onPad && !onPad_) Log::Info("sandbox: the crate is teleported onto the pad at {:.2f} s", now);
    if (signState != sign_) Log::Info("sandbox: the sign turns to \"{}\" at {:.2f} s", signState, now);
  }
  // Stored after both branches, so the first look leaves a full baseline too.
  doorShut_ = doorShut;
  lampLit_ = lampLit;
  spawned_ = spawned;
  onPad_ = onPad;
  sign_ = signState;
}

}  // namespace sandbox
