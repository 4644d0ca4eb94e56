#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentControllerExtensions;
class LoaderEquipment;

/// A developer's tool for staging screenshots: each routine fills the current level with a fixed cast
/// of armed NPCs at fixed poses and sets who attacks whom; the Z key toggles fight mode. Placed by
/// hand only (Templates/Screenshots).
class Screenshots : public engine::Behaviour {
 public:
  /// One cast member: its kind, where it stands (world coordinates), its yaw and the weapon it gets.
  struct Member {
    EquipmentType type;
    engine::Vector3 position;
    float yaw;
    std::optional<EquipmentType> weapon;
  };
  /// One attacker and its target, as indices into a cast.
  struct Attack {
    int attacker;
    int target;
  };
  /// What a routine made for one member; either object reads as none when it could not be made.
  struct Staged {
    EquipmentType type;
    engine::Ref<engine::GameObject> npc;
    engine::Ref<engine::GameObject> weapon;
  };

  /// Cached from the item system by Init.
  engine::Ref<LoaderEquipment> loaderEquipment;
  engine::Ref<EquipmentControllerExtensions> equipmentControllerExt;
  /// Game time before which the key is ignored.
  float timer = 0;
  /// The members of the last staged cast, in cast order.
  std::vector<Staged> staged;

  /// Yaw every staged weapon is put down with.
  static constexpr float kWeaponYaw = 228;
  /// Height above its NPC's feet a weapon is put, inside the NPC's trigger, so the NPC takes it at the
  /// next physics step whatever the ground's height there.
  static constexpr float kWeaponLift = 1;
  /// Reach of the placement check through the screen centre.
  static constexpr float kPlacementReach = 200;
  /// Seconds the key stays ignored after a toggle.
  static constexpr float kKeyPause = 1;

  void Init();
  /// Three melee fighters on a mutant, a mage and a gunner on each other.
  void Screenshot1();
  /// The same poses with two green and one yellow fighter, the mutant and the toilet creature.
  void Screenshot2();
  /// Six zombies on two gunners, the ork standing by.
  void Screenshot3();
  /// At the end of the frame, when the camera's centre ray finds "Default" ground within reach, puts
  /// `go` at `position` turned by `eulerAngles`.
  engine::Routine SetPosition(engine::Ref<engine::GameObject> go, engine::Vector3 position,
                              engine::Vector3 eulerAngles);

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<Screenshots>& t);

 private:
  void Stage(std::span<const Member> cast, std::span<const Attack> attacks);
  engine::GameObject* Create(EquipmentType type, engine::Vector3 position, float yaw);
};

}  // namespace game
