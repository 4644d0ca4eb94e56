#pragma once

#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

/// A ragdoll bone paired with the animated bone of the same name.
struct RagdollLink {
  engine::Ref<engine::Transform> AnimatorBone;
  engine::Ref<engine::Transform> RagdollBone;
  engine::Ref<engine::Rigidbody> Rigidbody;
  engine::Ref<engine::Collider> Collider;

  /// Switches the link between kinematic and simulated, starting it at `StartVelocity`.
  void SetKinematic(bool isKinematic, engine::Vector3 StartVelocity, bool disableKinematicCollider);
};

/// Builds a physical ragdoll from a template at creation and links it bone by bone to the
/// animated skeleton, so the body can be switched between animated and simulated.
class CharacterRagdollPhysics : public engine::Behaviour {
 public:
  engine::AssetRef<engine::Template> RagdollPrefab;
  engine::Ref<engine::GameObject> ragdollInstance;
  std::string RagdollRootBonePath;
  engine::Ref<engine::Transform> AnimatorRootBone;
  bool DisableCollidersWhenKinematic = true;
  std::vector<RagdollLink> links;
  /// The controlling avatar's body, whose velocity the ragdoll takes when it starts simulating.
  engine::Ref<engine::Rigidbody> RootRigidbody;

  void Awake() override;

  void CreateRagdollInstance();
  void ResetRagdoll();
  /// True: every linked bone simulated; false: kinematic.
  void EnableRagdoll(bool active);
  /// Hands the links at and under the collider's bone to the physics for good.
  void DetachCollider(engine::Collider* collider);
  /// Every ragdoll bone takes its animated bone's world pose.
  void UpdatePosition();

  static void Reflect(engine::TypeBuilder<CharacterRagdollPhysics>& t);

 private:
  void SetUp();
};

/// A twin of the ragdoll links set up from two given roots; nothing in the game uses it.
class CharacterRagdollPhysicsBrackwend : public engine::Behaviour {
 public:
  struct RagdollLink {
    engine::Ref<engine::Transform> AnimatorBone;
    engine::Ref<engine::Transform> RagdollBone;
    engine::Ref<engine::Rigidbody> Rigidbody;
    engine::Ref<engine::Collider> Collider;
    void SetKinematic(bool isKinematic, engine::Vector3 StartVelocity, bool disableKinematicCollider);
  };

  engine::AssetRef<engine::Template> RagdollPrefab;
  engine::Ref<engine::GameObject> ragdollInstance;
  std::string RagdollRootBonePath;
  engine::Ref<engine::Transform> AnimatorRootBone;
  bool DisableCollidersWhenKinematic = true;
  std::vector<RagdollLink> links;

  /// Pairs the bones under the two roots, then makes every link simulated with its collider off.
  void OnStart(engine::Transform* ragdoll, engine::Transform* animatorRoot);
  void ResetRagdoll();
  void DetachCollider(engine::Collider* collider);
  void LateUpdate() override;

  static void Reflect(engine::TypeBuilder<CharacterRagdollPhysicsBrackwend>& t);
};

}  // namespace game
