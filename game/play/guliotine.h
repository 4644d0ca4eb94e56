#pragma once

#include <memory>
#include <vector>

#include "engine/anim/humanoid_bone.h"
#include "engine/core/core.h"
#include "engine/routine/routine.h"
#include "game/equipment/i_eq_init.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class DraggingAttachPoint;
class GuillotineUI;
class NPCController;

/// A spawned guillotine: an NPC touching its trigger while it is free is ragdolled and held on the bench
/// by a drag joint; the panel's apply drops the blade, takes the head and, once the blade is back up,
/// the NPC dies.
class Guliotine : public engine::Behaviour, public IEqInit {
 public:
  /// Ready: free; Loaded: an NPC is being or has been placed; Pushed: the blade dropped. Numbers fixed.
  enum class GuliotineState { Ready = 0, Loaded = 1, Pushed = 2 };

  /// Hold points; attach point i is placed at entry i.
  std::vector<engine::Ref<engine::Transform>> dragPoint;
  /// The blade.
  engine::Ref<engine::Transform> movingPart;
  engine::Ref<GuillotineUI> guillotineUi;
  /// Attach points made for the current NPC; children of the guillotine, so they go with it.
  std::vector<engine::Ref<DraggingAttachPoint>> _draggingAttachPoint;
  /// The NPC being handled.
  engine::Ref<NPCController> npcController;
  /// Body parts that get attach points, in this order.
  std::vector<engine::HumanoidBone> _humanBodyBoneses = {engine::HumanoidBone::Head, engine::HumanoidBone::Spine,
                                                         engine::HumanoidBone::RightLowerLeg,
                                                         engine::HumanoidBone::LeftLowerLeg};
  std::shared_ptr<EquipmentPassport> passport;
  /// The blade's world position at Init, where it rises back to.
  engine::Vector3 startPos;
  GuliotineState state = GuliotineState::Ready;

  /// The blade's drop (world y) and the seconds it takes down and back up.
  static constexpr float kDrop = 1.48f;
  static constexpr float kDropTime = 0.5f;
  static constexpr float kRiseTime = 11.0f;
  /// Pauses of the loading routine: before the parts are taken, and before the body is pulled in place.
  static constexpr float kLoadDelay = 0.5f;
  static constexpr float kHoldDelay = 0.5f;

  // IEqInit
  void Init(std::shared_ptr<EquipmentPassport> _passport) override;
  void AudioSource(engine::AudioSource*) override {}
  void PlayRandomSound(SoundsTitles) override {}
  engine::GameObject* GetGameObject() override { return gameObject(); }
  NPCStatus GetNPCStatus() override { return NPCStatus::None; }
  std::shared_ptr<EquipmentPassport> GetPassport() override { return passport; }
  void ShowUIControls(bool) override {}
  void SetEnemyStatus() override {}
  void ApplyHit(int, engine::Vector3, engine::Transform*, float, bool) override {}
  bool GetIsControlled() override { return false; }

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnDestroy() override;

  /// Drops the blade; only while Loaded.
  void Apply();
  /// Puts every attach point on its hold point.
  void PlaceAttachPoints();

  static void Reflect(engine::TypeBuilder<Guliotine>& t);

 private:
  engine::Routine Loading(engine::Ref<NPCController> npc);
  void BladeDown();
  void BladeUp();
  /// The handled NPC while it lives; a destroyed one is logged once and gives none.
  NPCController* LiveNpc();
  void DestroyAttachPoints();
  /// Holds the guillotine's own body still while it is in use: a body it holds would otherwise shove it
  /// along, carrying the hold points with it.
  void HoldStill(bool still);

  /// The blade's place in the frame at Init, where it rises back to.
  engine::Vector3 startLocalPos_;
  bool npcGoneLogged_ = false;
  /// The NPC's own setting, given back when the guillotine lets it go.
  bool savedAllowFreeDismember_ = false;
  bool holding_ = false;
  /// Whether HoldStill made the body kinematic, and what it was before.
  bool heldStill_ = false;
  bool wasKinematic_ = false;
};

}  // namespace game
