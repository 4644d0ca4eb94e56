/*
 * Turns gameplay requests such as equip, strike, hit, death and climb into animator parameters,
 * and closes or reopens the raw movement and action flags around them. Init must come first, since
 * it supplies the owner's record and the animator; ChangeCurrentEquipment then binds the tool that
 * Attack needs. Timed restrictions run as coroutines started by Lock, with the current one kept in
 * lockRoutine_ so that a later request can replace it. The owner's isDead overrides the raw flags
 * whatever those coroutines do.
 */
#include "game/npc/player_animator.h"

#include "engine/core/random.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/play/i_tool.h"
#include "game/play/player_controller.h"

namespace game {

using engine::Animator;
using engine::Coroutine;
using engine::Routine;

// A category missing here, for an item whose type is not listed below either, makes
// ChangeCurrentEquipment refuse the item.
const std::map<EquipmentCategory, int> PlayerAnimator::WeaponsAnimatorCats = {
    {EquipmentCategory::Hand, 0}, {EquipmentCategory::SteelArms, 5}, {EquipmentCategory::FireArms, 3},
    {EquipmentCategory::MagicStaff, 3}, {EquipmentCategory::Bows, 6},
};

// Searched before the categories, so this revolver gets 4 whatever its category would give.
const std::map<EquipmentType, int> PlayerAnimator::WeaponsAnimatorType = {
    {EquipmentType::SM_Wep_Revolver_01, 4},
};

namespace {
// A missing record counts as alive, so before Init the raw flags alone decide.
bool IsDead(const std::shared_ptr<EquipmentPassport>& person) { return person && person->eqSer.isDead; }
}  // namespace

bool PlayerAnimator::canAction() const { return _canAction && !IsDead(person); }

bool PlayerAnimator::canMove() const { return _canMove && !IsDead(person); }

void PlayerAnimator::Init(std::shared_ptr<EquipmentPassport> _person, Animator* _animator) {
  person = std::move(_person);
  animator = engine::Ref<Animator>(_animator);
  _canAction = true;
  _canMove = true;
  // A missing animator or bone yields an empty reference instead of a failure.
  auto bone = [&](engine::HumanoidBone b) {
    engine::Transform* t = _animator ? _animator->GetBoneTransform(b) : nullptr;
    return engine::Ref<engine::GameObject>(t ? t->gameObject() : nullptr);
  };
  rightHand = bone(engine::HumanoidBone::RightHand);
  leftHand = bone(engine::HumanoidBone::LeftHand);
}

void PlayerAnimator::ChangeCurrentEquipment(std::shared_ptr<EquipmentPassport> currEquip) {
  if (!currEquip) return;
  if (auto type = WeaponsAnimatorType.find(currEquip->equipmentType); type != WeaponsAnimatorType.end()) {
    current_equip = type->second;
  } else if (auto cat = WeaponsAnimatorCats.find(currEquip->equipmentCategory); cat != WeaponsAnimatorCats.end()) {
    current_equip = cat->second;
  } else {
    engine::Log::Warning("Can't find current weapon");
    return;
  }
  // Reached only once a layer index was found; a refused item leaves the previous item, tool and
  // index in place.
  currentEquipment = currEquip;
  engine::GameObject* real = currEquip->gO.Get();
  // A failed bind leaves no tool behind, so a later attack cannot reach the previous item's tool.
  _tool = engine::Ref<ITool>(real ? real->GetComponent<ITool>() : nullptr);
  if (ITool* tool = _tool.Get())
    tool->Init(this, person);
  else
    engine::Log::Info("{} has no tool to strike with", ToString(currEquip->equipmentType));
  if (Animator* a = animator.Get()) a->SetInteger("Weapon", current_equip);
  // The negative action leaves "Action" at its last value.
  SetAnimatorTrigger(AnimatorTrigger::InstantSwitch, -1);
}

void PlayerAnimator::Attack(engine::Transform* target) {
  // Checking the raw _canMove is enough, because canAction() has already ruled out a dead owner.
  if (!canAction() || !_canMove) return;
  ITool* tool = _tool.Get();
  if (!tool) {
    engine::Log::Info("Attack: no tool in hand");
    return;
  }
  // Holds movement only. The zero lockTime sends this through LockAfterFrame, which measures at
  // the end of the frame, after the trigger below has been set.
  Lock(true, false, true, 0, 0);
  SetAnimatorTrigger(AnimatorTrigger::Attack, 0);
  tool->VisualEffect(target);
}

void PlayerAnimator::GetHit() {
  if (!canAction()) return;
  SetAnimatorTrigger(AnimatorTrigger::GetHit, engine::Random::Range(1, 3));
}

void PlayerAnimator::Death() {
  // Set before anything else, so canAction() and canMove() refuse at once, without waiting out the
  // 0.1 s delay of the lock below.
  if (person) person->eqSer.isDead = true;
  SetAnimatorTrigger(AnimatorTrigger::Death, engine::Random::Range(0, 8));
  // With timed false the lock ends before its release step. The 2 is never waited for; being
  // nonzero, it only selects the direct route in Lock.
  Lock(true, true, false, 0.1f, 2);
}

void PlayerAnimator::Revive() {
  SetAnimatorTrigger(AnimatorTrigger::Revive, -1);
  // Only the raw flags come back after the second. isDead is not touched here, so canAction() and
  // canMove() stay false for as long as the record says dead.
  Lock(true, true, true, 0, 1);
}

void PlayerAnimator::ClimbUp() {
  if (!canAction()) return;
  Lock(true, true, true, 0, 1.5f);
  if (Animator* a = animator.Get()) a->SetTrigger("ClimbUp");
}

void PlayerAnimator::SetAnimatorTrigger(AnimatorTrigger trigger, int action) {
  Animator* a = animator.Get();
  if (!a) return;
  a->SetInteger("TriggerNumber", static_cast<int>(trigger));
  if (action >= 0) a->SetInteger("Action", action);
  a->SetTrigger("Trigger");
}

void PlayerAnimator::Lock(bool lockMovement, bool lockAction, bool timed, float delayTime, float lockTime) {
  // A replaced lock must not reach its release: the end of an attack's hold would otherwise set
  // _canMove back to true after Death had closed it.
  if (lockRoutine_.IsRunning()) StopCoroutine(lockRoutine_);
  if (lockTime != 0) {
    lockRoutine_ = StartCoroutine(_Lock(lockMovement, lockAction, timed, delayTime, lockTime));
    return;
  }
  StartCoroutine(LockAfterFrame(lockMovement, lockAction, timed, delayTime));
}

void PlayerAnimator::Unlock(bool movement, bool actions) {
  if (movement) _canMove = true;
  if (actions) _canAction = true;
}

void PlayerAnimator::ResetTrigger() { StartCoroutine(ResetTriggerAtEndOfFrame()); }

Routine PlayerAnimator::_Lock(bool lockMovement, bool lockAction, bool timed, float delayTime, float lockTime) {
  // The flags keep their values during this delay.
  if (delayTime > 0) co_await engine::WaitForSeconds(delayTime);
  if (lockMovement) _canMove = false;
  if (lockAction) _canAction = false;
  if (!timed) co_return;
  if (lockTime > 0) co_await engine::WaitForSeconds(lockTime);
  if (lockMovement) _canMove = true;
  if (lockAction) _canAction = true;
}

Routine PlayerAnimator::LockAfterFrame(bool lockMovement, bool lockAction, bool timed, float delayTime) {
  co_await engine::WaitForEndOfFrame();
  // The clip count is used directly as seconds: one clip holds for 1 s, and a cross-fade between
  // two single-clip states for 2 s. With no clips the value is 0, so _Lock skips its wait and a
  // timed lock releases at once.
  const float seconds = static_cast<float>(ClipsPlayingOnBaseLayer());
  lockRoutine_ = StartCoroutine(_Lock(lockMovement, lockAction, timed, delayTime, seconds));
}

Routine PlayerAnimator::ResetTriggerAtEndOfFrame() {
  co_await engine::WaitForEndOfFrame();
  // A trigger that no transition consumed would otherwise stay set and could fire later.
  if (Animator* a = animator.Get()) a->ResetTrigger("Trigger");
}

int PlayerAnimator::ClipsPlayingOnBaseLayer() const {
  const Animator* a = animator.Get();
  if (!a || a->layerCount() == 0) return 0;
  int count = static_cast<int>(a->GetCurrentAnimatorClipInfo(0).size());
  if (a->IsInTransition(0)) count += static_cast<int>(a->GetNextAnimatorClipInfo(0).size());
  return count;
}

void PlayerAnimator::Reflect(engine::TypeBuilder<PlayerAnimator>& t) {
  using C = PlayerAnimator;
  // The record, the held item and its tool are not listed; Init and ChangeCurrentEquipment bind
  // them at run time.
  t.Field("rightHand", &C::rightHand)
      .Field("leftHand", &C::leftHand)
      .Field("animator", &C::animator)
      .Field("current_equip", &C::current_equip)
      .Field("_canAction", &C::_canAction)
      .Field("_canMove", &C::_canMove);
}

}  // namespace game
