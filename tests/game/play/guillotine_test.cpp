// The guillotine on a real level with a shipped NPC kind: loading an NPC that walks into its trigger, the
// blade's drop and rise through the panel's buttons, the death that follows, and the ways a load or a
// drop is refused or undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/play/guillotine_ui.h"
#include "game/play/guliotine.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::HumanoidBone;
using engine::Vector3;
using State = Guliotine::GuliotineState;

// Warps NPCs into a guillotine's trigger and follows its state from Ready to Loaded, to Pushed on
// Apply, and back to Ready once the blade has risen. An NPC has to be placed outside first and
// moved in afterwards, and a load needs about a second before its attach points are in place. The
// tests step time by hand, and their checks sit just before or after a delay, so the Seconds calls
// in a test add up and changing one shifts those behind it. The blade is measured in the
// guillotine's local space throughout.
constexpr float kDt = 1.0f / 30.0f;

struct Guillotines : NpcLevel {
  void SetUp() override {
    // The base set-up has to come first, because the drag controller is parented to hub and
    // registered on it.
    NpcLevel::SetUp();
    // The base scene's drag controller, with the shipped attach-point template.
    auto tmpl = engine::Template::Parse(
        R"({"name": "DragRagDoll", "components": [{"type": "DragRagDoll", "fields": {"AttachGO": "@Templates/DragAttachPoint"}}]})",
        "drag");
    GameObject* dragGo = engine::Instantiate(tmpl, hub->transform());
    drag = dragGo->GetComponent<DragRagDoll>();
    ASSERT_NE(drag, nullptr);
    hub->DragRagDoll = drag;
  }

  /// A guillotine spawned as the inventory does, standing at (x, 0, 0) facing +z.
  Guliotine* Place(float x) {
    Ptr item = Spawn(EquipmentType::Guliotine);
    GameObject* go = item ? item->gO.Get() : nullptr;
    Guliotine* g = go ? go->GetComponent<Guliotine>() : nullptr;
    EXPECT_NE(g, nullptr);
    if (!g) return nullptr;
    go->transform()->SetPositionAndRotation({x, 0, 0}, engine::Quaternion::identity);
    return g;
  }

  /// Where an NPC stepping up to the bench stands: on the platform beside the bench, inside the trigger.
  static Vector3 ByTheBench(Guliotine* g) { return g->transform()->TransformPoint({0.75f, 0.1f, -0.8f}); }

  /// An NPC standing beside the guillotine, then stepping up to its bench.
  NPCController* WalkIn(Guliotine* g, float aside = 4) {
    const Vector3 bench = ByTheBench(g);
    // Spawned to the side and given 0.1 s there, so the later move is a real entry into the
    // trigger. A negative `aside` puts the NPC on the other side of the bench.
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, bench.x + aside, bench.z);
    Seconds(0.1f);
    MoveTo(npc, bench);
    return npc;
  }
  static void MoveTo(NPCController* npc, Vector3 at) {
    npc->transform()->SetPosition(at);
    if (npc->agent) npc->agent->Warp(at);
  }

  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f), kDt); }

  static void Press(Guliotine* g, const char* button) {
    // Invokes the button's onClick directly, with no pointer involved. A failed ASSERT leaves only
    // this helper, and the calling test carries on.
    engine::Transform* t = g->transform()->Find(std::string("Panel/Content/") + button);
    ASSERT_NE(t, nullptr) << button;
    auto* b = t->gameObject()->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr);
    b->onClick.Invoke();
  }

  /// The blade's lowest height in its frame over the next `s` seconds.
  float Lowest(Guliotine* g, float s) {
    // Starts from the present height, so a blade that only rises reports where it began. The call
    // itself uses up `s` seconds of world time, which the caller has to count.
    float lowest = g->movingPart->localPosition().y;
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5f); ++i) {
      Frames(1, kDt);
      lowest = std::min(lowest, g->movingPart->localPosition().y);
    }
    return lowest;
  }

  static bool PanelShown(Guliotine* g) { return g->transform()->Find("Panel/Content")->gameObject()->activeSelf(); }

  static int WholeParts(NPCController* npc) {
    int n = 0;
    for (const auto& p : npc->npcRagdollDismember->humanBodyBones) n += p.doHave ? 1 : 0;
    return n;
  }

  /// The rigid body attach point 1 holds.
  static engine::Rigidbody* Held(Guliotine* g) {
    // Returns null if any link is missing: fewer than two points, a destroyed point, no joint, or
    // a joint that holds nothing yet.
    if (g->_draggingAttachPoint.size() < 2) return nullptr;
    DraggingAttachPoint* p = g->_draggingAttachPoint[1].Get();
    engine::Joint* j = p ? p->joint.Get() : nullptr;
    return j ? j->connectedBody() : nullptr;
  }

  DragRagDoll* drag = nullptr;
};

TEST_F(Guillotines, AnNpcSteppingInIsRagdolledAndHeldBySpineAtHoldPointOne) {
  Guliotine* g = Place(0);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(PanelShown(g));
  NPCController* npc = WalkIn(g);
  // Set before any frame sees the NPC in the trigger, so finding it false later shows that the
  // load switched it off.
  npc->allowFreeDismember = true;
  Seconds(0.1f);
  EXPECT_EQ(g->state, State::Loaded);
  EXPECT_EQ(g->npcController.Get(), npc);
  EXPECT_TRUE(PanelShown(g));
  EXPECT_TRUE(g->_draggingAttachPoint.empty()) << "parts are taken only after half a second";

  // 0.7 s after the entry, past the half second at which the parts are taken but before attach
  // point 1 is moved to its hold point.
  Seconds(0.6f);
  ASSERT_EQ(g->_draggingAttachPoint.size(), 4u) << "head, spine and both lower legs are whole";
  for (const auto& p : g->_draggingAttachPoint) {
    ASSERT_TRUE(p.Get());
    EXPECT_EQ(p->transform()->parent(), g->transform()) << "attach points go with the guillotine";
  }
  EXPECT_FALSE(npc->allowFreeDismember);
  EXPECT_EQ(npc->npcStatus, NPCStatus::Dragging);
  EXPECT_TRUE(npc->ragdollKit->isFreeFall());
  engine::Transform* spine = npc->npcRagdollDismember->GetDummyBone(HumanoidBone::Spine);
  ASSERT_NE(spine, nullptr);
  EXPECT_EQ(Held(g), spine->gameObject()->GetComponent<engine::Rigidbody>());
  // The points follow the order head, spine, lower legs. Only index 1 has a body on its joint; the
  // others exist but hold nothing.
  for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(g->_draggingAttachPoint[i]->joint->connectedBody(), nullptr) << i;

  // Half a second after the hold, attach point 1 goes to hold point 1, and its joint pulls the spine there.
  Seconds(0.4f);
  engine::Transform* point = g->_draggingAttachPoint[1]->transform();
  const Vector3 hold = g->dragPoint[1]->position();
  // The attach point itself is placed exactly, hence 1 mm; the spine only follows through its
  // joint, so it gets 0.3 m and two seconds to settle.
  EXPECT_LT(Vector3::Distance(point->position(), hold), 1e-3f);
  const Vector3 frameAt = g->transform()->position();
  Seconds(2.0f);
  EXPECT_LT(Vector3::Distance(g->transform()->position(), frameAt), 1e-3f) << "the body it holds does not shove it";
  EXPECT_LT(Vector3::Distance(spine->position(), hold), 0.3f)
      << "spine at " << spine->position().x << ", " << spine->position().y << ", " << spine->position().z;
  EXPECT_FALSE(npc->pass->eqSer.isDead);
}

TEST_F(Guillotines, ApplyDropsTheBladeTakesTheHeadAndTheNpcDiesOnceTheBladeIsBack) {
  struct Case {
    const char* name;
    bool headless;
    // The part expected at index 1. Without a head the list starts at the spine, so every later
    // part moves up one place and the right lower leg lands on index 1.
    HumanoidBone held;
  } cases[] = {{"whole", false, HumanoidBone::Spine}, {"headless", true, HumanoidBone::RightLowerLeg}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guliotine* g = Place(x);
    // The first guillotine and its victim stay in the level, so the next pair stands 6 m further
    // along x.
    x += 6;
    ASSERT_NE(g, nullptr);
    const Vector3 bench = ByTheBench(g);
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, bench.x + 3, bench.z);
    Seconds(0.1f);
    // The head is taken off before the NPC enters, with 0.2 s for the cut to take effect, so the
    // load already finds it missing.
    if (c.headless) {
      auto* parts = npc->npcRagdollDismember.Get();
      engine::Transform* head = nullptr;
      for (const auto& p : parts->humanBodyBones)
        if (p.humanBodyBones == HumanoidBone::Head) head = p.bone.Get();
      parts->ApplyHit(head);
      Seconds(0.2f);
      ASSERT_FALSE(parts->IsWhole(HumanoidBone::Head));
    }
    MoveTo(npc, bench);
    Seconds(2.0f);
    ASSERT_EQ(g->state, State::Loaded);
    ASSERT_EQ(g->_draggingAttachPoint.size(), c.headless ? 3u : 4u);
    EXPECT_EQ(Held(g), npc->npcRagdollDismember->GetDummyBone(c.held)->gameObject()->GetComponent<engine::Rigidbody>());
    // Counted after any earlier beheading, so the blade should lower it by one for the whole NPC
    // and leave it unchanged for the headless one.
    const int whole = WholeParts(npc);

    // The blade in its frame's space, so a guillotine nudged by the body does not blur the drop.
    const Vector3 top = g->movingPart->localPosition();
    Press(g, "Apply");
    EXPECT_EQ(g->state, State::Pushed);
    EXPECT_NEAR(Lowest(g, 0.6f), top.y - Guliotine::kDrop, 0.005f);
    EXPECT_NEAR(g->movingPart->localPosition().x, top.x, 1e-4f);
    EXPECT_FALSE(npc->npcRagdollDismember->IsWhole(HumanoidBone::Head));
    EXPECT_EQ(WholeParts(npc), c.headless ? whole : whole - 1) << "the head only, and only if it was on";
    Seconds(10.6f);  // 11.2 s after apply
    EXPECT_EQ(g->state, State::Pushed);
    EXPECT_FALSE(npc->pass->eqSer.isDead);
    // Together the two waits bracket the end of the rise: still Pushed at 11.2 s, Ready and the
    // NPC dead by 11.7 s.
    Seconds(0.5f);  // 11.7 s
    EXPECT_EQ(g->state, State::Ready);
    EXPECT_NEAR(Vector3::Distance(g->movingPart->localPosition(), top), 0, 0.01f);
    EXPECT_TRUE(npc->pass->eqSer.isDead);
    EXPECT_EQ(WholeParts(npc), c.headless ? whole : whole - 1);
  }
}

TEST_F(Guillotines, ASecondNpcDuringTheRiseIsIgnoredAndOneAfterItClearsTheOldAttachPoints) {
  Guliotine* g = Place(0);
  NPCController* first = WalkIn(g);
  Seconds(1.5f);
  ASSERT_EQ(g->state, State::Loaded);
  // A copy, because the guillotine replaces its own list at the next load and these handles must
  // then show that the old points are gone.
  const std::vector<engine::Ref<DraggingAttachPoint>> old = g->_draggingAttachPoint;
  g->Apply();
  Seconds(3.0f);
  ASSERT_EQ(g->state, State::Pushed);
  // Enters from the other side about 3 s after Apply, while the blade is still on its way up.
  NPCController* second = WalkIn(g, -4);
  Seconds(1.0f);
  EXPECT_EQ(g->npcController.Get(), first);
  EXPECT_NE(second->npcStatus, NPCStatus::Dragging);
  EXPECT_EQ(g->_draggingAttachPoint.size(), old.size());

  // About 13 s after Apply in all, past the end of the rise.
  Seconds(9.0f);
  ASSERT_EQ(g->state, State::Ready);
  EXPECT_TRUE(first->pass->eqSer.isDead);
  for (const auto& p : old) EXPECT_TRUE(p.Get()) << "the old points still hold the body until the next load";
  // The beheaded body moved out of the trigger and back is not loaded again.
  MoveTo(second, g->transform()->position() + Vector3(3, 0, 0));
  MoveTo(first, g->transform()->position() + Vector3(-3, 0, 0));
  Seconds(0.2f);
  MoveTo(first, ByTheBench(g));
  Seconds(0.2f);
  // npcController may still name the first NPC from the finished load, so that alone proves
  // nothing; only together with a state other than Ready does it mean a new load.
  EXPECT_FALSE(g->state != State::Ready && g->npcController.Get() == first) << "the dead body was laid on the bench";
  MoveTo(first, g->transform()->position() + Vector3(-3, 0, 0));
  Seconds(0.2f);
  MoveTo(second, ByTheBench(g));
  Seconds(0.1f);
  EXPECT_EQ(g->state, State::Loaded);
  EXPECT_EQ(g->npcController.Get(), second);
  for (const auto& p : old) EXPECT_FALSE(p.Get());
}

TEST_F(Guillotines, ADraggedNpcSteppingInIsDroppedFromTheDrag) {
  Guliotine* g = Place(0);
  // The state is set by hand, with no real drag going on, to stand for an NPC being carried in.
  drag->currentDraggingState = DragRagDoll::DraggingState::DraggingObject;
  std::vector<DragRagDoll::DraggingState> seen;
  // StopDragging can come and go within the 0.2 s below, so the state is recorded in the Animation
  // phase of each frame instead of only being read at the end.
  world.AddHook(engine::FramePhase::Animation, [&] { seen.push_back(drag->currentDraggingState); });
  WalkIn(g);
  Seconds(0.2f);
  EXPECT_NE(std::find(seen.begin(), seen.end(), DragRagDoll::DraggingState::StopDragging), seen.end());
  EXPECT_EQ(drag->currentDraggingState, DragRagDoll::DraggingState::None);
  EXPECT_EQ(g->state, State::Loaded);
}

TEST_F(Guillotines, ApplyOutsideLoadedDoesNothing) {
  Guliotine* g = Place(0);
  Seconds(0.1f);
  const Vector3 top = g->movingPart->localPosition();
  Press(g, "Apply");  // ready: no NPC
  Seconds(0.6f);
  EXPECT_EQ(g->state, State::Ready);
  EXPECT_NEAR(Vector3::Distance(g->movingPart->localPosition(), top), 0, 1e-3f);

  WalkIn(g);
  Seconds(1.5f);
  g->Apply();
  Seconds(0.3f);
  // Called 0.3 s into the drop. If it started a second drop from the height reached by then, the
  // blade would end more than kDrop below `top`, which the next check would catch.
  g->Apply();  // pushed: the drop already under way is not started again
  EXPECT_NEAR(Lowest(g, 0.4f), top.y - Guliotine::kDrop, 0.005f) << "one drop, not two";
  EXPECT_EQ(g->state, State::Pushed);
}

TEST_F(Guillotines, DestroyingALoadedGuillotineReleasesItsNpc) {
  struct Case {
    const char* name;
    bool viaPanel;
  } cases[] = {{"destroyed", false}, {"deleted from its panel", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Guliotine* g = Place(0);
    NPCController* npc = WalkIn(g);
    // Turned on before the load so that the release has a value to restore; with false from the
    // start, the later check could not tell a release from a load left in force.
    npc->allowFreeDismember = true;
    Seconds(1.5f);
    ASSERT_EQ(npc->npcStatus, NPCStatus::Dragging);
    ASSERT_FALSE(npc->allowFreeDismember);
    // The object and its points are captured beforehand, because `g` must not be used once the
    // guillotine is destroyed.
    engine::Ref<GameObject> go = g->gameObject();
    const std::vector<engine::Ref<DraggingAttachPoint>> points = g->_draggingAttachPoint;
    if (c.viaPanel) Press(g, "DeleteItem");
    else engine::Object::Destroy(go.Get());
    Seconds(0.1f);
    EXPECT_FALSE(go.Get());
    for (const auto& p : points) EXPECT_FALSE(p.Get());
    EXPECT_EQ(npc->npcStatus, NPCStatus::Idle);
    EXPECT_TRUE(npc->allowFreeDismember);
    // A further second, in case a death were still pending from the broken-off load.
    Seconds(1.0f);
    EXPECT_FALSE(npc->pass->eqSer.isDead);
    // The next case uses the same place, so this NPC must not be left standing by its bench.
    engine::Object::DestroyImmediate(npc->gameObject());
  }
}

TEST_F(Guillotines, ANpcDestroyedWhileLoadingIsSkippedWithOneWarning) {
  Guliotine* g = Place(0);
  NPCController* npc = WalkIn(g);
  Seconds(0.1f);
  ASSERT_EQ(g->state, State::Loaded);
  // Destroyed 0.1 s after loading, before the half-second mark at which its parts would be taken.
  engine::Object::DestroyImmediate(npc->gameObject());
  engine::LogCapture cap;
  Seconds(1.0f);
  Press(g, "Apply");
  // Longer than the 11.7 s a full drop and rise needs. The single warning counted below therefore
  // covers both the interrupted load and everything after Apply.
  Seconds(12.0f);
  EXPECT_EQ(g->state, State::Ready);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace game::test
