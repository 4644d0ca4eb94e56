#pragma once

#include "engine/core/core.h"
#include "engine/core/event.h"

namespace engine {
class Animator;
class LineRenderer;
class NavMeshAgent;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class NPCBrevantInputs;
class NPCThirdPersonController;

/// Walks the player avatar to a target over the navigation mesh through its motor, backing away
/// first when it starts too close.
class PlayerNavigator : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  /// Faced on arrival instead of the target, when set.
  engine::Ref<engine::Transform> trueTarget;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::Animator> animator;
  /// The avatar's input state; its move vector is written.
  engine::Ref<NPCBrevantInputs> _input;
  engine::Ref<NPCThirdPersonController> _npcThirdPersonController;
  engine::Ref<engine::LineRenderer> _lineRenderer;
  bool isGoing = false;
  bool moveBack = false;
  float startMoveSpeed = 0;

  /// True when a walk starts, false when the avatar stops.
  static inline engine::Event<bool> gotoTarget;
  static inline engine::Event<> reachedTarget;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    gotoTarget.Clear();
    reachedTarget.Clear();
  }

  /// Takes the motor (and its speed), the input state and the animator of its object.
  void onStart();
  void GotoTarget(engine::Transform* newTarget, float stoppingDistance);
  void StopPerson();
  /// Puts the agent's path into the line renderer, starting at the avatar.
  void DrawPath();

  void Update() override;

  static void Reflect(engine::TypeBuilder<PlayerNavigator>& t);

 private:
  /// Straight distance to the target less the stopping distance.
  float Slack() const;
  void Face(engine::Transform* what);
  float CameraYaw() const;
};

}  // namespace game
