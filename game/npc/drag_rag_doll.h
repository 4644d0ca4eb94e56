#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/event_data.h"

namespace engine {
class Camera;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class DraggingAttachPoint;
class EquipmentPassport;
class NPCController;

/// Picks things up under the primary pointer: carries items and creatures, drags an NPC as a ragdoll
/// hanging from the attach point's joint, hands a carried item to the NPC it is moved over, and opens
/// an NPC's panel on a short tap.
class DragRagDoll : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// What the controller is doing; the numbers are fixed.
  enum class DraggingState {
    None = 0,
    StartDraggingObject = 1,
    StartDragNPC = 2,
    DraggingObject = 3,
    ApplyWeapon = 4,
    StopDragging = 5,
    ShowUI = 6,
  };

  /// Template of the attach point: a kinematic body, a joint and a DraggingAttachPoint.
  engine::AssetRef<engine::Template> AttachGO;
  /// The camera on this object; none: the main camera at use time.
  engine::Ref<engine::Camera> _camera;
  bool startDrag = false;
  bool hasJoint = false;
  /// What follows the pointer: the grabbed item's or creature's object, or the attach point for an NPC.
  engine::Ref<engine::GameObject> GrabbedGO;
  engine::Ref<engine::Rigidbody> GrabbedRigidbody;
  /// The record of the body or item being dragged, none when nothing is.
  PassportPtr grabbedPassport;
  /// The grabbed NPC; set only when an NPC-category record is grabbed.
  engine::Ref<NPCController> npcController;
  /// Game time of the press on an NPC-category record.
  float timePress = 0;
  /// Longest press that counts as a tap; the NPC drag starts 0.1 s after it.
  float timePressDelay = 0.2f;
  /// The pressed dummy bone's body.
  engine::Ref<engine::Rigidbody> draggingBone;
  /// Name of the pressed body-part (or NonNPC) collider.
  std::string draggingBoneStr;
  /// World point where the press hit the body.
  engine::Vector3 dragPoint;
  engine::Ref<DraggingAttachPoint> _draggingAttachPoint;
  /// Drag processing is allowed.
  bool isInit = false;
  DraggingState currentDraggingState = DraggingState::None;

  /// Ray length of every drag query.
  static constexpr float kRayLength = 100;
  /// How far in front of the surface under the pointer a carried thing is held.
  static constexpr float kCarryOffset = 7;
  /// Added to timePressDelay before a held NPC press turns into a drag.
  static constexpr float kDragStartSlack = 0.1f;
  /// Velocity a released body is given.
  static constexpr float kReleaseFallSpeed = 9.8f;

  void Awake() override;
  void Update() override;

  /// Allows drag processing (the game manager calls it once the content has loaded).
  void Init();
  /// The state transition and its actions.
  void ChangeState(DraggingState newState, PassportPtr passport);
  /// Whether an interface raycast at the pointer finds anything on the "UI" layer.
  bool IsPointerOverUIElement();
  /// A pointer event at the pointer position raycast against every interface element.
  std::vector<engine::RaycastResult> GetEventSystemRaycastResults();

  /// After the tap window, turns a held press on an NPC into a ragdoll drag.
  engine::Routine EnableDragNPC();
  /// After the tap window, carries a pressed NPC-category object that is no humanoid NPC.
  engine::Routine EnableDragNonNPC();
  /// At the end of the frame, moves to `state`.
  engine::Routine ChangeStateDelay(DraggingState state);

  static void Reflect(engine::TypeBuilder<DragRagDoll>& t);

 private:
  /// The four per-frame steps: press, carry, release, tap.
  void ProcessDrag();
  void Press();
  void Carry();
  engine::Camera* ActiveCamera() const;
  /// Frame of the last handover, so an item goes to an NPC at most once a frame.
  int applyWeaponFrame_ = -1;
  /// Counts grabs, so a delayed start left over from an earlier press never acts on a later one.
  int grabSerial_ = 0;
};

std::string_view ToString(DragRagDoll::DraggingState state);

}  // namespace game
