#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class NPCController;

/// A trigger volume that heals the living NPCs standing in it, a few points a frame up to their
/// maximum, their health bars following at once.
class HealingZone : public engine::Behaviour {
 public:
  /// One NPC inside and the colliders of its own object that touch the volume.
  struct Occupant {
    engine::Ref<NPCController> npc;
    std::vector<engine::Ref<engine::Collider>> colliders;
  };

  /// An NPC stands inside.
  bool isHealing = false;
  /// The record of the NPC that entered last and still stands inside.
  std::shared_ptr<EquipmentPassport> person;
  /// Everyone inside, in order of entry; an NPC leaves once none of its colliders touch the volume.
  std::vector<Occupant> occupants;

  /// Health points a second (one per this many seconds of frame time, at least one a frame).
  static constexpr float kSecondsPerPoint = 0.01f;

  /// Points one frame of `deltaTime` seconds heals.
  static int PointsFor(float deltaTime);

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Reflect(engine::TypeBuilder<HealingZone>& t);

 private:
  /// Drops destroyed NPCs and colliders, then recomputes `isHealing` and `person`.
  void Prune();
};

}  // namespace game
