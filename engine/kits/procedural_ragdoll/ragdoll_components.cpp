// The small components the puppet puts on its dummy, and the registration of the kit's types.
#include <mutex>

#include "engine/anim/animator.h"

#include "engine/kits/procedural_ragdoll/bone_collision_relay.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// The walk begins at `t` itself, so a marker on the starting object wins over one on an ancestor,
// and the nearest marker wins over those above it. A null `t` skips the loop and gives null.
DummyRootMarker* DummyRootMarker::FindFrom(const Transform* t) {
  for (; t; t = t->parent())
    if (DummyRootMarker* m = t->gameObject()->GetComponent<DummyRootMarker>()) return m;
  return nullptr;
}

void DummyRootMarker::Reflect(TypeBuilder<DummyRootMarker>& t) {
  t.Field("ragdoll", &DummyRootMarker::ragdoll).Field("owner", &DummyRootMarker::owner);
}

// The collision and the other object's layer are stored before anyone is told, so a listener that
// reads them back from the relay sees this hit and not the previous one. The relay's own listeners
// run first and the ragdoll second; a relay whose `ragdoll` is empty still serves its listeners.
void BoneCollisionRelay::OnCollisionEnter(const Collision& collision) {
  lastCollision_ = collision;
  // -1 stands for a collision without a game object, which keeps it apart from layer 0.
  lastOtherLayer_ = collision.gameObject() ? collision.gameObject()->layer() : -1;
  onCollision.Invoke(this);
  if (ProceduralRagdoll* r = ragdoll.Get()) r->OnBoneCollision(this, collision);
}

void BoneCollisionRelay::Reflect(TypeBuilder<BoneCollisionRelay>& t) {
  t.Field("ragdoll", &BoneCollisionRelay::ragdoll)
      .Field("muscleIndex", &BoneCollisionRelay::muscleIndex)
      .Field("onCollision", &BoneCollisionRelay::onCollision);
}

void ProceduralRagdoll::Reflect(TypeBuilder<ProceduralRagdoll>& t) {
  using P = ProceduralRagdoll;
  // The last three entries are properties and not fields, so a value set through reflection goes
  // through the setter instead of being written straight to the private member. `freeFall` needs
  // the lambda because `SetFreeFall` is overloaded; it picks the version without a delay.
  t.Field("animatedRoot", &P::animatedRoot)
      .Field("dummyRoot", &P::dummyRoot)
      .Field("dummyTemplate", &P::dummyTemplate)
      .Field("dummyRootBonePath", &P::dummyRootBonePath)
      .Field("animator", &P::animator)
      .Field("spineBones", &P::spineBones)
      .Field("headBone", &P::headBone)
      .Field("bodyPlan", &P::bodyPlan)
      .Field("muscleSpring", &P::muscleSpring)
      .Field("muscleDamper", &P::muscleDamper)
      .Field("pinSpring", &P::pinSpring)
      .Field("pinDamper", &P::pinDamper)
      .Field("pinWeight", &P::pinWeight)
      .Field("pinRestoreTime", &P::pinRestoreTime)
      .Field("blendOnCollision", &P::blendOnCollision)
      .Field("repose", &P::repose)
      .Property("freeFall", &P::isFreeFall, [](P& self, bool v) { self.SetFreeFall(v); })
      .Property("muscleWeight", &P::muscleWeight, &P::SetMuscleWeight)
      .Property("ragdollBlend", &P::ragdollBlend, &P::SetRagdollBlend);
}

void RegisterProceduralRagdollTypes() {
  // The flag makes repeated calls harmless: the first call registers the types, a concurrent one
  // waits for it to finish, and later ones do nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::RegisterEnum<RagdollState>(
        "RagdollState", {{"Animated", RagdollState::Animated}, {"FreeFall", RagdollState::FreeFall}, {"GettingUp", RagdollState::GettingUp}});
    // Each name is tied to its enumerator by hand, so a new enumerator also needs an entry here.
    TypeRegistry::RegisterEnum<GetUpType>("GetUpType", {{"None", GetUpType::None},
                                                        {"Back", GetUpType::Back},
                                                        {"Face", GetUpType::Face},
                                                        {"LeftSide", GetUpType::LeftSide},
                                                        {"RightSide", GetUpType::RightSide}});
    TypeRegistry::RegisterEnum<RagdollBodyPlan>("RagdollBodyPlan",
                                                {{"Biped", RagdollBodyPlan::Biped}, {"FourLegged", RagdollBodyPlan::FourLegged}});
    TypeRegistry::RegisterEnum<RagdollRepose>("RagdollRepose", {{"None", RagdollRepose::None}, {"Hips", RagdollRepose::Hips}});
    TypeRegistry::Register<ProceduralRagdoll>("ProceduralRagdoll");
    TypeRegistry::Register<DummyRootMarker>("DummyRootMarker");
    TypeRegistry::Register<BoneCollisionRelay>("BoneCollisionRelay");
  });
}

}  // namespace engine
