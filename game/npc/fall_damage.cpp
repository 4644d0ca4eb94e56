/*
 * Turns the time a body spends falling into damage for itself and for what it touches. Update
 * watches the vertical velocity, opens a fall, and on landing computes the damage, hits the
 * object's own target and starts EndWindow. OnCollisionEnter shares falling, damage and
 * isFallingJustNow with it to decide whether a touched object is hurt, and by how much.
 */
#include "game/npc/fall_damage.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/i_targetable.h"

namespace game {

int FallDamage::DamageFor(float seconds) const {
  // Guards the division; a maximum of zero or less turns fall damage off.
  if (maxFallingTime <= 0) return 0;
  // Linear, truncated and not capped: with a maximum of 2, a fall of 0.5 s gives 25 and one of 3 s
  // gives 150.
  return static_cast<int>(seconds * 100 / maxFallingTime);
}

void FallDamage::Start() {
  _rigidbody = GetComponent<engine::Rigidbody>();
  if (GameManager* hub = GameManager::Instance.Get()) _dragRagDoll = hub->DragRagDoll;
  iTarget = GetComponent<ITargetable>();
  isInit = true;
}

void FallDamage::OnDestroy() { isInit = false; }

bool FallDamage::IsDragged() const {
  DragRagDoll* drag = _dragRagDoll.Get();
  if (!drag || !drag->grabbedPassport) return false;
  engine::GameObject* real = drag->grabbedPassport->gO.Get();
  // Compares bodies, so only the object held right now counts as dragged.
  return real && real->GetComponent<engine::Rigidbody>() == _rigidbody.Get();
}

void FallDamage::Update() {
  engine::Rigidbody* body = _rigidbody.Get();
  if (!isInit || !body) return;
  const float vy = body->velocity().y;
  const float now = engine::Time::time();
  // Dragging blocks only the start of a fall; one already running goes on.
  if (!falling && vy < thresholdY && !IsDragged()) {
    falling = true;
    startFallingTime = now;
    // Otherwise the window of the previous landing would expire during this fall and clear
    // isFallingJustNow too early.
    if (window_) StopCoroutine(window_);
    isFallingJustNow = true;
    return;
  }
  // A fall ends only once the velocity is no longer downward, so slowing to between thresholdY and
  // 0 does not end it.
  if (!falling || vy < 0) return;
  // Landed: every fall ends here; only one that lasted long enough hurts.
  falling = false;
  const float lasted = now - startFallingTime;
  startFallingTime = 0;
  if (lasted <= thresholdTime) {
    isFallingJustNow = false;
    return;
  }
  damage = DamageFor(lasted);
  // Started before the damage check, so the flag is also cleared after a landing that deals
  // nothing.
  window_ = StartCoroutine(EndWindow());
  if (damage <= 0) return;
  if (ITargetable* self = iTarget.Get()) StartCoroutine(self->GetHit(damage, engine::Vector3::zero, kHitDelay, false));
}

engine::Routine FallDamage::EndWindow() {
  co_await engine::WaitForSeconds(kAfterLanding);
  isFallingJustNow = false;
}

void FallDamage::OnCollisionEnter(const engine::Collision& collision) {
  if (!isFallingJustNow || !isInit) return;
  engine::GameObject* other = collision.gameObject();
  Equipment* eq = other ? other->GetComponent<Equipment>() : nullptr;
  ITargetable* target = other ? other->GetComponent<ITargetable>() : nullptr;
  // Only objects that carry an item record and can be targeted are hurt.
  if (!eq || !eq->equipment || !target) return;
  // While still falling, the damage so far; after the landing, that landing's.
  const int dealt = falling ? DamageFor(engine::Time::time() - startFallingTime) : damage;
  if (dealt <= 0) return;
  engine::Collider* c = collision.collider();
  const engine::Vector3 here = transform()->position();
  // The hit point is the spot on the other collider's bounds nearest to this object, or that
  // object's position when there is no collider.
  const engine::Vector3 point = c ? c->bounds().ClosestPoint(here) : other->transform()->position();
  StartCoroutine(target->GetHit(dealt, point, kHitDelay, false));
}

void FallDamage::Reflect(engine::TypeBuilder<FallDamage>& t) {
  t.Field("maxFallingTime", &FallDamage::maxFallingTime)
      .Field("thresholdY", &FallDamage::thresholdY)
      .Field("thresholdTime", &FallDamage::thresholdTime);
}

}  // namespace game
