/*
 * Keeps a list of the NPCs inside and raises their health each frame. The trigger callbacks record
 * which colliders of each NPC touch the volume, and Prune turns that record into the occupant
 * list, isHealing and person. Update prunes before it heals, so the loop can use each NPC without
 * a null check.
 */
#include "game/play/healing_zone.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/health_bar.h"
#include "game/npc/npc_controller.h"

namespace game {

namespace {

// An NPC counts by its own collider or by a body part still on it (a dropped ragdoll lands part first).
NPCController* NpcOf(engine::Collider* c) { return c ? c->gameObject()->GetComponentInParent<NPCController>() : nullptr; }

}  // namespace

int HealingZone::PointsFor(float deltaTime) {
  if (deltaTime < kSecondsPerPoint) return 1;
  // Whole points only, the remainder being dropped: 0.025 s gives 2. The shorter-frame case above
  // gives 1, so even 0.005 s heals something.
  return std::max(1, static_cast<int>(deltaTime / kSecondsPerPoint));
}

void HealingZone::OnTriggerEnter(engine::Collider* other) {
  NPCController* npc = NpcOf(other);
  if (!npc) return;
  auto it = std::find_if(occupants.begin(), occupants.end(), [npc](const Occupant& o) { return o.npc.Get() == npc; });
  if (it == occupants.end()) {
    engine::Log::Info("HealingZone: {} steps in", npc->gameObject()->name());
    occupants.push_back({engine::Ref<NPCController>(npc), {}});
    it = occupants.end() - 1;
  } else {
    // Another of its colliders entering also makes it the latest.
    std::rotate(it, it + 1, occupants.end());
    // After the rotation the iterator points at another occupant, so it is set to the moved one.
    // With A, B, C inside, A entering again gives B, C, A.
    it = occupants.end() - 1;
  }
  auto& colliders = it->colliders;
  // Each collider is stored once, so a single exit is enough to remove it.
  if (std::none_of(colliders.begin(), colliders.end(), [other](const auto& c) { return c.Get() == other; }))
    colliders.emplace_back(other);
  Prune();
}

void HealingZone::OnTriggerExit(engine::Collider* other) {
  // A destroyed collider arrives as none; Prune drops it with its NPC.
  for (Occupant& o : occupants)
    std::erase_if(o.colliders, [other](const auto& c) { return !c.Get() || c.Get() == other; });
  Prune();
}

void HealingZone::Prune() {
  std::erase_if(occupants, [](Occupant& o) {
    std::erase_if(o.colliders, [](const auto& c) { return !c.Get(); });
    // Tested before the colliders, because the log line below needs a living NPC for its name.
    if (!o.npc.Get()) return true;
    if (!o.colliders.empty()) return false;
    engine::Log::Info("HealingZone: {} steps out", o.npc->gameObject()->name());
    return true;
  });
  person = nullptr;
  // Walks from the latest entry backwards and passes over NPCs without a record, so person can
  // belong to an earlier one.
  for (auto it = occupants.rbegin(); it != occupants.rend() && !person; ++it) person = it->npc->pass;
  isHealing = !occupants.empty();
}

void HealingZone::Update() {
  Prune();
  if (!isHealing) return;
  const int points = PointsFor(engine::Time::deltaTime());
  for (const Occupant& o : occupants) {
    NPCController* npc = o.npc.Get();
    const auto& pass = npc->pass;
    if (!pass || pass->eqSer.isDead || pass->eqSer.healthAmount >= pass->eqSer.maxHealth) continue;
    const int room = pass->eqSer.maxHealth - pass->eqSer.healthAmount;
    // The gain is capped at the room left: at 95 of 100, a frame worth 7 points adds 5, and the
    // log line below reports the maximum reached.
    pass->eqSer.healthAmount += std::min(points, room);
    if (points >= room)
      engine::Log::Info("HealingZone: {} healed to {}", npc->gameObject()->name(), pass->eqSer.maxHealth);
    if (HealthBar* bar = npc->_healthBar.Get()) bar->HealingPerson();
  }
}

void HealingZone::Reflect(engine::TypeBuilder<HealingZone>& t) { t.Field("isHealing", &HealingZone::isHealing); }

}  // namespace game
