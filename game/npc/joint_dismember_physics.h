#pragma once

#include "engine/core/core.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"

namespace engine {
class Joint;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class NPCController;
class RagdollDismembermentVisual;

/// Watches the joint on a bone of an NPC's parts body: a strain past the limits (while the NPC allows
/// free dismemberment) or a request cuts the bone off both bodies at the end of the frame, and the joint
/// breaks once the parts body's cut is done.
class JointDismemberPhysics : public engine::Behaviour {
 public:
  float breakForce = 1000;
  float breakTorque = 1000;
  /// The visual under the NPC's "Dismember" child.
  engine::Ref<RagdollDismembermentVisual> visual;
  /// The owning NPC.
  engine::Ref<NPCController> npcController;
  /// The joint on this object.
  engine::Ref<engine::Joint> joint;
  float sqrBreakForce = 0;
  float sqrBreakTorque = 0;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  /// Starts a cut of this bone when a visual is known.
  void BreakJoint();
  /// The joint's last force or torque, scaled by the squared time scale, is past its squared limit.
  static bool Overstrained(engine::Vector3 force, engine::Vector3 torque, float timeScale, float sqrBreakForce,
                           float sqrBreakTorque);
  /// Debug: pushes this bone's body and logs the joint's strain.
  void AddForce();

  static void Reflect(engine::TypeBuilder<JointDismemberPhysics>& t);

 private:
  void SetUp();
  engine::Routine Dismemberment();

  bool listening_ = false;
};

}  // namespace game
