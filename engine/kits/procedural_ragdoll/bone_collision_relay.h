#pragma once

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/physics/physics_types.h"

namespace engine {

template <class T>
class TypeBuilder;
class ProceduralRagdoll;

/// Sits on each dummy limb and hands the limb's collisions on: to its content event (calls stored in
/// content, given the relay) and to the puppet's code listeners.
class BoneCollisionRelay final : public Behaviour {
 public:
  /// The puppet the limb belongs to.
  Ref<ProceduralRagdoll> ragdoll;
  /// Index of the limb in the puppet's muscle list.
  int muscleIndex = -1;
  /// Raised on every collision the limb starts.
  ContentEventOf<BoneCollisionRelay*> onCollision;

  /// The last collision the limb started; its pointers are valid until something is destroyed.
  const Collision& lastCollision() const { return lastCollision_; }
  /// Layer of the other side of the last collision, -1 before any.
  int lastOtherLayer() const { return lastOtherLayer_; }

  void OnCollisionEnter(const Collision& collision) override;

  static void Reflect(TypeBuilder<BoneCollisionRelay>& t);

 private:
  Collision lastCollision_;
  int lastOtherLayer_ = -1;
};

}  // namespace engine
