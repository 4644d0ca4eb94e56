#pragma once

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
class Collision;
class Rigidbody;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class DragRagDoll;
class ITargetable;

/// Hurts its own object after a fall, and anything targetable the falling body lands on.
class FallDamage : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<DragRagDoll> _dragRagDoll;
  /// The object's own target.
  engine::Ref<ITargetable> iTarget;
  /// Seconds of fall that make 100 damage.
  float maxFallingTime = 2;
  /// Game time at which the current fall began; meaningful while `falling`.
  float startFallingTime = 0;
  bool falling = false;
  /// Vertical speed below which a fall begins.
  float thresholdY = -0.1f;
  /// A fall must last longer than this to land with damage.
  float thresholdTime = 0.4f;
  /// The damage of the last landing.
  int damage = 0;
  /// From a fall's start until 0.5 s after its landing: bodies touched are damaged too.
  bool isFallingJustNow = false;
  bool isInit = false;

  /// How long after a landing the body still hurts what it touches.
  static constexpr float kAfterLanding = 0.5f;
  /// Delay of the hits a fall deals.
  static constexpr float kHitDelay = 0.1f;

  /// The damage of a fall that has lasted `seconds`.
  int DamageFor(float seconds) const;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDestroy() override;

  static void Reflect(engine::TypeBuilder<FallDamage>& t);

 private:
  bool IsDragged() const;
  engine::Routine EndWindow();
  /// The window of the last landing, stopped when a new fall begins.
  engine::Coroutine window_;
};

}  // namespace game
