#pragma once

#include <map>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/equipment_enums.h"
#include "game/npc/animator_trigger.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class EquipmentPassport;
class ITool;
class PlayerController;

/// Drives a humanoid's animator through the parameter protocol ("TriggerNumber", "Action", "Trigger",
/// "Weapon", "ClimbUp") and keeps the flags other code asks before moving or acting.
class PlayerAnimator : public engine::Behaviour {
 public:
  /// Tool of the held item.
  engine::Ref<ITool> _tool;
  /// The held item.
  std::shared_ptr<EquipmentPassport> currentEquipment;
  /// The owner's record; its death vetoes movement and actions.
  std::shared_ptr<EquipmentPassport> person;
  /// The animator's hand bones (the bare hand strikes from the right one).
  engine::Ref<engine::GameObject> rightHand;
  engine::Ref<engine::GameObject> leftHand;
  /// The driven animator.
  engine::Ref<engine::Animator> animator;
  /// The weapon layer index last looked up.
  int current_equip = 0;
  /// Declared for content; nothing uses them.
  std::shared_ptr<EquipmentPassport> hiddenTool;
  engine::Ref<PlayerController> playerController;
  /// The raw flags, without the owner's death.
  bool _canAction = true;
  bool _canMove = true;

  /// Weapon layer index by item category.
  static const std::map<EquipmentCategory, int> WeaponsAnimatorCats;
  /// Weapon layer index by item type; wins over the category.
  static const std::map<EquipmentType, int> WeaponsAnimatorType;

  /// Actions allowed: the raw flag and the owner alive.
  bool canAction() const;
  /// Movement allowed: the raw flag and the owner alive.
  bool canMove() const;

  /// Takes the owner's record and the animator; flags allowed; finds the hand bones.
  void Init(std::shared_ptr<EquipmentPassport> _person, engine::Animator* _animator);
  /// Selects the weapon layer for a held item and binds its tool; an item without a layer is refused.
  void ChangeCurrentEquipment(std::shared_ptr<EquipmentPassport> currEquip);
  /// Strike animation and the tool's effect, when free to act and move.
  void Attack(engine::Transform* target);
  /// Hit reaction, when free to act.
  void GetHit();
  /// Marks the owner dead, plays a death and locks everything for good.
  void Death();
  /// Revive animation; movement and actions held for a second.
  void Revive();
  /// Climb animation; movement and actions held for 1.5 s.
  void ClimbUp();
  /// "TriggerNumber" = trigger, "Action" = action unless negative, then fires "Trigger".
  void SetAnimatorTrigger(AnimatorTrigger trigger, int action);
  /// Clears flags now or after `delayTime`; timed locks release after `lockTime` seconds, and a zero
  /// `lockTime` means as many seconds as clips play on layer 0 at the end of this frame.
  void Lock(bool lockMovement, bool lockAction, bool timed, float delayTime, float lockTime);
  /// Sets flags back to allowed.
  void Unlock(bool movement, bool actions);
  /// Resets "Trigger" at the end of the frame.
  void ResetTrigger();

  static void Reflect(engine::TypeBuilder<PlayerAnimator>& t);

 private:
  engine::Routine _Lock(bool lockMovement, bool lockAction, bool timed, float delayTime, float lockTime);
  engine::Routine LockAfterFrame(bool lockMovement, bool lockAction, bool timed, float delayTime);
  engine::Routine ResetTriggerAtEndOfFrame();
  /// Clips playing on layer 0, the incoming state's too during a cross-fade.
  int ClipsPlayingOnBaseLayer() const;

  engine::Coroutine lockRoutine_;
};

}  // namespace game
