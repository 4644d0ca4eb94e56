// Limbs coming off a shipped NPC kind: the joint watchers, the hit router and the bridge on the real
// template (animated body, parts body, both visuals).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_registry.h"
#include "engine/routine/worker_pool.h"
#include "game/kit/collision_data.h"
#include "game/kit/ragdoll_dismemberment_visual.h"
#include "game/npc/collision_dismemberment_physics.h"
#include "game/npc/joint_dismember_physics.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/play/player_attacks.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::HumanoidBone;
using engine::LogCapture;
using engine::LogLevel;
using engine::Transform;

// Each fixture test takes limbs off one spawned NPC by a watcher's BreakJoint, a collider given to
// the hit router, or the bridge's ApplyDamage and DismemberFullBody, and reads the outcome from
// the bridge's humanBodyBones entries. A loss shows up in stages: the entry's doHave clears by the
// end of a frame, while the mesh cut and the detached pieces come later, once worker threads are
// done. Tests that look at the cut therefore advance with Run, and tests that look only at marks
// can use Frames. The lookup here returns the first match in depth-first order, or null for a null
// root or an unknown name.
Transform* Named(Transform* root, const std::string& name) {
  Transform* found = nullptr;
  if (root)
    root->VisitDepthFirst([&](Transform* t) {
      if (!found && t->gameObject()->name() == name) found = t;
    });
  return found;
}

// SetUp fills the three pointers in order, each after its source is checked. A fatal failure there
// makes gtest skip the test body, so the tests use npc, bridge and parts without checking them
// again.
struct NpcDismember : NpcLevel {
  void SetUp() override {
    NpcLevel::SetUp();
    npc = SpawnNpc(EquipmentType::BikerQuibbet, 0, 0);
    ASSERT_NE(npc, nullptr);
    Frames(1);  // the bridge is set up at the end of the spawn frame
    bridge = npc->npcRagdollDismember.Get();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->isInit);
    ASSERT_NE(bridge->ragdollOriginal.Get(), nullptr);
    ASSERT_NE(bridge->ragdollParts.Get(), nullptr);
    parts = bridge->ragdollParts->transform();
    // The animated body under "Humanoid" has bones with the same names, so this pins down that
    // parts is the root of the other body and that lookups below it cannot return an animated
    // bone.
    ASSERT_TRUE(parts->IsChildOf(npc->transform()->Find("Dismember")));
  }

  /// Frames with the split's workers finished at each boundary.
  void Run(int n) {
    // The wait comes before the frame, so work queued by the caller or by the previous pass is
    // finished when the frame runs, and frame counts do not depend on thread timing. Work started
    // in the last pass may still be running on return.
    for (int i = 0; i < n; ++i) {
      engine::WorkerPool::Shared().WaitIdle();
      Frames(1);
    }
  }

  // A cut piece loses its parent, so it can no longer be found from here afterwards. Fetch the
  // bone, or its collider, before cutting it.
  Transform* PartsBone(const char* name) { return Named(parts, name); }

  NPCController* npc = nullptr;
  NPCRagdollDismember* bridge = nullptr;
  Transform* parts = nullptr;
};

TEST_F(NpcDismember, TheTemplateTracksTenPartsOnTheWatchedBonesOfThePartsBody) {
  ASSERT_EQ(bridge->humanBodyBones.size(), 10u);
  for (const auto& entry : bridge->humanBodyBones) {
    SCOPED_TRACE(std::string(engine::HumanBoneName(entry.humanBodyBones)));
    ASSERT_NE(entry.bone.Get(), nullptr);
    EXPECT_TRUE(entry.bone->IsChildOf(parts));
    EXPECT_TRUE(entry.doHave);
    auto* watcher = entry.bone->gameObject()->GetComponent<JointDismemberPhysics>();
    ASSERT_NE(watcher, nullptr);
    // Every watcher reports to the visual of the parts body, the one with the physical joints. The
    // animated body is cut as well, but no watcher here points at it.
    EXPECT_EQ(watcher->visual.Get(), bridge->ragdollParts.Get());
    EXPECT_NE(watcher->joint.Get(), nullptr);
    EXPECT_EQ(engine::LayerMask::LayerToName(entry.bone->gameObject()->layer()), "RagdollParts");
  }
  EXPECT_TRUE(bridge->HasHands());
  EXPECT_TRUE(bridge->CanGetUp());
  // The kit's dummy knows its NPC, and sits on its own layer.
  Transform* dummy = bridge->RagdollDummyBase.Get();
  ASSERT_NE(dummy, nullptr);
  auto* marker = engine::DummyRootMarker::FindFrom(dummy);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->owner.Get(), npc);
  EXPECT_EQ(engine::LayerMask::LayerToName(Named(dummy, "Head")->gameObject()->layer()), "RagdollDummy");
}

TEST_F(NpcDismember, EveryFragmentBoxTakesSomeButNotAllOfBothBodiesSkins) {
  for (RagdollDismembermentVisual* visual : {bridge->ragdollOriginal.Get(), bridge->ragdollParts.Get()}) {
    auto* skin = visual->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(visual->Fragments.size(), 11u);
    // Entry 0 is left out, so ten of the eleven fragments are checked on each body, as many as the
    // bridge tracks.
    for (size_t i = 1; i < visual->Fragments.size(); ++i) {
      const BodyFragment& f = visual->Fragments[i];
      SCOPED_TRACE(visual->gameObject()->name() + " " + f.Name);
      ASSERT_NE(f.bone.Get(), nullptr);
      EXPECT_EQ(f.bone->name(), f.Name);
      visual->GetSelection(skin, f, SkinnedMeshCutter::SelectionMode::Replace);
      EXPECT_EQ(visual->GetSelectionStatus(), SkinnedMeshCutter::SelectionStatus::Mixed);
      // Only the first SelectionMaskLength entries are counted, so anything the mask holds beyond
      // that length cannot distort the result.
      const auto selected = std::count(visual->SelectionMask.begin(),
                                       visual->SelectionMask.begin() + visual->SelectionMaskLength, true);
      // The division is integral: with 1001 entries the limit is 500, so at most 499 may be
      // selected.
      EXPECT_LT(selected, visual->SelectionMaskLength / 2) << "a part is less than half the body";
    }
  }
}

TEST_F(NpcDismember, BreakJointMarksThePartLostAtTheEndOfTheFrameAndCutsBothBodies) {
  Transform* forearm = PartsBone("LeftLowerArm");
  ASSERT_NE(forearm, nullptr);
  auto* watcher = forearm->gameObject()->GetComponent<JointDismemberPhysics>();
  // The watcher is destroyed along with its cut during Run below. The raw pointer is good only up
  // to that point, and this handle is what can still be asked afterwards.
  const engine::Ref<JointDismemberPhysics> watcherRef(watcher);
  const engine::Ref<engine::Joint> joint = watcher->joint;
  ASSERT_TRUE(static_cast<bool>(joint));
  // Taken before the cut, because the animated forearm is also detached from its body and a later
  // search under "Humanoid" would miss it.
  Transform* animatedForearm = Named(npc->transform()->Find("Humanoid"), "LeftLowerArm");
  ASSERT_NE(animatedForearm, nullptr);
  watcher->BreakJoint();
  EXPECT_TRUE(bridge->IsWhole(HumanoidBone::LeftLowerArm)) << "the part is lost only at the end of the frame";
  EXPECT_TRUE(bridge->HasHands());
  Frames(1);
  EXPECT_FALSE(bridge->IsWhole(HumanoidBone::LeftLowerArm));
  EXPECT_FALSE(bridge->HasHands());
  EXPECT_TRUE(bridge->CanGetUp()) << "the other arm, a leg and the spine remain";
  // The watcher is switched off as soon as its break is taken up, while the component itself still
  // exists. The full-body test below counts cuts by this state.
  EXPECT_FALSE(watcher->enabled());

  int completed = 0;
  // Adding the comparison counts completions of this part alone, so the expected 1 catches both a
  // cut that never finishes and one that is reported twice.
  bridge->ragdollParts->OnDismemberCompleted.AddListener([&](const std::string& n) { completed += n == "LeftLowerArm"; });
  Run(10);
  EXPECT_EQ(completed, 1);
  // Both outcomes are accepted: the joint may already be gone, or still be there with its strength
  // set to zero.
  EXPECT_TRUE(!joint || joint->breakForce() == 0.0f) << "a joint with no strength left breaks";
  // The parts body's cut broke the joint and left the forearm as a piece of its own.
  EXPECT_EQ(forearm->parent(), nullptr);
  EXPECT_FALSE(static_cast<bool>(watcherRef)) << "the watcher goes with its cut";
  EXPECT_TRUE(forearm->gameObject()->activeSelf());
  EXPECT_NE(forearm->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(), nullptr);
  // The animated body hides its forearm.
  EXPECT_EQ(animatedForearm->parent(), nullptr);
  EXPECT_FALSE(animatedForearm->gameObject()->activeSelf());
  EXPECT_TRUE(bridge->ragdollOriginal->operations.empty());
  EXPECT_TRUE(bridge->ragdollParts->operations.empty());
}

TEST(JointStrain, TheSquaredLoadScaledByTheSquaredTimeScaleMustPassTheLimit) {
  const struct {
    engine::Vector3 force, torque;
    float timeScale, breakForce, breakTorque;
    bool strained;
  } cases[] = {
      {{30, 40, 0}, {}, 1, 49, 1000, true},     // 2500 > 2401
      {{30, 40, 0}, {}, 0.5f, 49, 1000, false},  // 625
      {{30, 40, 0}, {}, 1, 50, 1000, false},     // equal is not past
      {{}, {0, 0, 60}, 1, 1000, 59, true},
      {{}, {0, 0, 60}, 1, 1000, 60, false},
  };
  // Overstrained takes limits that are already squared, the form in which a watcher stores them.
  // Either load is enough alone: a torque of 60 gives 3600, which passes 59 squared, 3481, but not
  // 60 squared, although the force in those rows is zero.
  for (const auto& c : cases) {
    EXPECT_EQ(JointDismemberPhysics::Overstrained(c.force, c.torque, c.timeScale, c.breakForce * c.breakForce,
                                                  c.breakTorque * c.breakTorque),
              c.strained)
        << c.force.x << "," << c.force.y << " torque " << c.torque.z << " at " << c.timeScale;
  }
}

TEST_F(NpcDismember, AStrainedJointCutsItsPartOnlyWhileTheNpcAllowsFreeDismemberment) {
  Transform* shin = PartsBone("LeftLowerLeg");
  auto* watcher = shin->gameObject()->GetComponent<JointDismemberPhysics>();
  // The template's limit of 1000 is kept as its square, 1000000, so a value written to this field
  // must be squared too.
  EXPECT_FLOAT_EQ(watcher->sqrBreakForce, 1000.0f * 1000.0f);
  // Any load at all counts; a shin let go under a held thigh loads its joint with its weight.
  watcher->sqrBreakForce = 0;
  watcher->sqrBreakTorque = 0;
  shin->gameObject()->GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
  // The same loaded joint goes through both halves of the test and only this flag changes between
  // them, so the cut in the second half can be put down to the flag and not to a new load.
  npc->allowFreeDismember = false;
  Run(10);
  EXPECT_TRUE(bridge->IsWhole(HumanoidBone::LeftLowerLeg));
  npc->allowFreeDismember = true;
  Run(3);
  EXPECT_FALSE(bridge->IsWhole(HumanoidBone::LeftLowerLeg));
}

TEST_F(NpcDismember, TheHitRouterGoesByTheLayerOfTheHitCollider) {
  auto* router = GameObject::Create("Router")->AddComponent<CollisionDismembermentPhysics>();
  auto layerOf = [](const char* name) { return engine::LayerMask::NameToLayer(name); };
  // A dummy bone with its marker pointing at the NPC, as the kit's dummy has.
  GameObject* dummy = GameObject::Create("Dummy");
  dummy->AddComponent<engine::DummyRootMarker>()->owner = engine::Ref<engine::Component>(npc);
  // This dummy is tied to the NPC only by the marker's owner, and to the right limb only by the
  // bone's name. The NPC's own RightLowerLeg is still the part expected to go.
  GameObject* dummyShin = GameObject::Create("RightLowerLeg", dummy->transform());
  dummyShin->SetLayer(layerOf("RagdollDummy"));
  auto* dummyCollider = dummyShin->AddComponent<engine::BoxCollider>();
  GameObject* stray = GameObject::Create("StrayDummy");
  stray->SetLayer(layerOf("RagdollDummy"));
  auto* strayCollider = stray->AddComponent<engine::BoxCollider>();
  GameObject* crate = GameObject::Create("Crate");
  crate->SetLayer(layerOf("NonNPC"));
  auto* crateCollider = crate->AddComponent<engine::BoxCollider>();
  GameObject* wall = GameObject::Create("Wall");
  auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
  Transform* kitThigh = Named(bridge->RagdollDummyBase.Get(), "LeftUpperLeg");
  ASSERT_NE(kitThigh, nullptr);
  auto* kitCollider = kitThigh->gameObject()->GetComponent<engine::Collider>();
  ASSERT_NE(kitCollider, nullptr);
  auto* headCollider = PartsBone("Head")->gameObject()->GetComponent<engine::Collider>();
  ASSERT_NE(headCollider, nullptr);
  auto* forearmCollider = PartsBone("LeftLowerArm")->gameObject()->GetComponent<engine::Collider>();
  ASSERT_NE(forearmCollider, nullptr);

  const struct {
    const char* what;
    engine::Collider* collider;
    HumanoidBone lost;  // Hips: none
    bool hurts;
    bool logsException;
    bool asContact = false;  // handed over as a contact record through the content-bound method
  } cases[] = {
      {"a parts-body bone", headCollider, HumanoidBone::Head, true, false},
      {"a parts-body bone in a contact record", forearmCollider, HumanoidBone::LeftLowerArm, true, false, true},
      {"a dummy bone of a marked dummy", dummyCollider, HumanoidBone::RightLowerLeg, true, false},
      {"a bone of the NPC's own dummy", kitCollider, HumanoidBone::LeftUpperLeg, true, false},
      {"a dummy collider without a marker", strayCollider, HumanoidBone::Hips, false, true},
      {"an item layer object that is no item", crateCollider, HumanoidBone::Hips, false, true},
      {"any other layer", wallCollider, HumanoidBone::Hips, false, false},
  };
  // The cases share one NPC and their losses add up, so each hurting row needs a part that no
  // earlier row has taken. A new row that reuses a lost part would fail the count below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int healthBefore = npc->pass->eqSer.healthAmount;
    int wholeBefore = 0;
    for (const auto& e : bridge->humanBodyBones) wholeBefore += e.doHave;
    // A fresh capture for each case starts its counts at zero, so an error logged by one row is
    // not charged to the next.
    LogCapture cap;
    if (c.asContact) {
      CollisionData contact;
      contact.OtherCollider = engine::Ref<engine::Collider>(c.collider);
      // The method is found by its name as text, so renaming it breaks this call at run time and
      // not at compile time.
      ASSERT_TRUE(engine::TypeOf<CollisionDismembermentPhysics>().Invoke(static_cast<engine::Component*>(router),
                                                                          "Dismember", engine::RecordValue::Of(contact)));
    } else {
      router->DismemberCollider(c.collider);
    }
    Run(15);  // past the hit's 0.1 s delay
    EXPECT_EQ(cap.Count(LogLevel::Error, "Exception Dismember"), c.logsException ? 1 : 0);
    int wholeAfter = 0;
    for (const auto& e : bridge->humanBodyBones) wholeAfter += e.doHave;
    if (c.lost != HumanoidBone::Hips) {
      EXPECT_FALSE(bridge->IsWhole(c.lost));
      // Exactly one entry goes per hit. Losing LeftUpperLeg does not clear the entry of the
      // LeftLowerLeg below it.
      EXPECT_EQ(wholeAfter, wholeBefore - 1);
    } else {
      EXPECT_EQ(wholeAfter, wholeBefore);
    }
    if (c.hurts)
      EXPECT_LT(npc->pass->eqSer.healthAmount, healthBefore);
    else
      EXPECT_EQ(npc->pass->eqSer.healthAmount, healthBefore);
    // Only the plain wall reaches this: a hit on an unrelated layer must leave no log entry at
    // all, not merely no error.
    if (!c.logsException && !c.hurts) {
      EXPECT_TRUE(cap.Entries().empty());
    }
  }
}

TEST_F(NpcDismember, DismemberFullBodyWithThreePartsLostCutsTheSevenOthers) {
  // Three parts already gone (marked only; their joints stay), then everything else.
  for (const char* bone : {"Head", "LeftUpperArm", "RightLowerLeg"}) bridge->ApplyDamage(PartsBone(bone));
  int watchersArmed = 0;
  for (const auto& e : bridge->humanBodyBones)
    if (auto* w = e.bone->gameObject()->GetComponent<JointDismemberPhysics>()) watchersArmed += w->enabled();
  // Marking a part lost leaves its watcher enabled, so all ten are still on here and each one
  // found disabled later was disabled by DismemberFullBody.
  ASSERT_EQ(watchersArmed, 10);
  bridge->DismemberFullBody();
  // One frame is the right distance: the watchers are off by then but still present. After more
  // frames they go with their cuts, and the loop below does not count a missing watcher.
  Frames(1);
  int cuts = 0;
  for (const auto& e : bridge->humanBodyBones) {
    auto* w = e.bone->gameObject()->GetComponent<JointDismemberPhysics>();
    // Ten watchers less the three parts marked beforehand leaves seven, so parts already lost are
    // not cut again.
    cuts += w && !w->enabled();
  }
  EXPECT_EQ(cuts, 7);
  for (const auto& e : bridge->humanBodyBones) EXPECT_FALSE(e.doHave);
  EXPECT_FALSE(bridge->CanGetUp());
  EXPECT_EQ(bridge->GetRandomBone(), nullptr) << "no whole part is left to aim at";
}

TEST_F(NpcDismember, RangedToolsAimAtAnIntactPartThenAtTheRaisedPositionOnceNoneIsLeft) {
  GameObject* go = npc->gameObject();
  const engine::Vector3 muzzle{0, 1, -5};
  // The choice is random, so twenty draws are checked, each against the entries that are still
  // whole.
  for (int i = 0; i < 20; ++i) {
    Transform* bone = PlayerAttacks::RandomIntactBone(go);
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->IsChildOf(parts)) << bone->gameObject()->name();
    const auto whole = std::find_if(bridge->humanBodyBones.begin(), bridge->humanBodyBones.end(),
                                    [&](const auto& e) { return e.bone.Get() == bone && e.doHave; });
    EXPECT_NE(whole, bridge->humanBodyBones.end()) << bone->gameObject()->name() << " is not a whole part";
    const engine::Vector3 aim = PlayerAttacks::AimPoint(go->transform(), bone, muzzle, nullptr, 0);
    EXPECT_LT((aim - bone->position()).magnitude(), 1e-4f);
  }
  // This only marks the parts lost. The bones stay in place, so the null below comes from the
  // marks and not from missing objects.
  for (const auto& e : bridge->humanBodyBones) bridge->ApplyDamage(e.bone.Get());
  EXPECT_EQ(PlayerAttacks::RandomIntactBone(go), nullptr);
  const engine::Vector3 raised = PlayerAttacks::AimPoint(go->transform(), nullptr, muzzle, nullptr, 0);
  // Without a bone the aim point is the target's position raised by 1.1 times its x scale: at
  // scale 2 that is 2.2 units up.
  const float up = 1.1f * go->transform()->localScale().x;
  EXPECT_LT((raised - (go->transform()->position() + engine::Vector3(0, up, 0))).magnitude(), 1e-4f);
  EXPECT_EQ(PlayerAttacks::RandomIntactBone(nullptr), nullptr);
}

}  // namespace
}  // namespace game::test
