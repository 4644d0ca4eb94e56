// Children-changed notices and why a destruction happens.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"

using namespace engine;

namespace {

/// Counts children-changed notices into a tally that outlives the object.
struct ChildWatcher : Behaviour {
  int* calls = nullptr;
  int* childCountSeen = nullptr;
  void OnTransformChildrenChanged() override {
    // Both pointers are dereferenced unchecked, so Watch must have filled them in before the first
    // notice can arrive.
    ++*calls;
    *childCountSeen = transform()->childCount();
  }
};

// The -1 can never be a real child count, so a case that expects no notice also expects -1 here.
struct Tally {
  int calls = 0;
  int childCount = -1;
};

// Adds the watcher first and wires it to the tally afterwards. The component keeps raw pointers
// into t, so t has to stay in place for as long as notices can come.
ChildWatcher* Watch(GameObject* go, Tally& t) {
  auto* w = go->AddComponent<ChildWatcher>();
  w->calls = &t.calls;
  w->childCountSeen = &t.childCount;
  return w;
}

/// P has a child C (with a grandchild G), Q and L are roots; P and Q are watched.
struct Family {
  // Members are initialised in the order they are declared, and the later ones need the earlier: C
  // takes P's transform, G takes C's. A World must already exist, which is why the tests declare
  // it before the Family.
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C", p->transform());
  GameObject* g = GameObject::Create("G", c->transform());
  GameObject* q = GameObject::Create("Q");
  GameObject* l = GameObject::Create("L");
  Tally pTally, qTally;
  // The watchers are attached after the tree is built, so creating C under P is not counted and
  // both tallies start at zero calls.
  ChildWatcher* pWatcher = Watch(p, pTally);
  ChildWatcher* qWatcher = Watch(q, qTally);
};

// Each case does one thing to a new Family and then compares how often P and Q were told. Moving C
// from P to Q tells both parents once, while a change further down, such as a new child of C,
// tells neither.
TEST(ChildrenChanged, TellsTheParentsWhoseDirectChildrenChange) {
  const struct {
    const char* what;
    std::function<void(Family&)> act;
    int pCalls, qCalls;
    // The value is read inside the notice, so it shows whether the change was already made by
    // then: L joining C gives 2, and losing C gives 0.
    int pChildCount;  // as seen in P's last notice
  } cases[] = {
      {"a root parented under P", [](Family& f) { f.l->transform()->SetParent(f.p->transform()); }, 1, 0, 2},
      {"an object created under P", [](Family& f) { GameObject::Create("new", f.p->transform()); }, 1, 0, 2},
      {"C moved from P to Q", [](Family& f) { f.c->transform()->SetParent(f.q->transform(), false); }, 1, 1, 0},
      {"C moved to the root", [](Family& f) { f.c->transform()->SetParent(nullptr); }, 1, 0, 0},
      {"C destroyed at the frame's end", [](Family& f) { Object::Destroy(f.c); }, 1, 0, 0},
      {"C destroyed at once", [](Family& f) { Object::DestroyImmediate(f.c); }, 1, 0, 0},
      {"a grandchild added", [](Family& f) { GameObject::Create("deeper", f.c->transform()); }, 0, 0, -1},
      {"a grandchild destroyed", [](Family& f) { Object::DestroyImmediate(f.g); }, 0, 0, -1},
      {"P itself destroyed", [](Family& f) { Object::DestroyImmediate(f.p); }, 0, 0, -1},
      {"P inactive",
       [](Family& f) {
         // P goes inactive before L arrives, so the parenting itself still happens but P's watcher
         // gets no notice.
         f.p->SetActive(false);
         f.l->transform()->SetParent(f.p->transform());
       },
       0, 0, -1},
      {"P's watcher disabled",
       [](Family& f) {
         // Only the component is switched off here; P stays active, which separates this case from
         // the one above.
         f.pWatcher->SetEnabled(false);
         f.l->transform()->SetParent(f.p->transform());
       },
       0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    Family f;
    c.act(f);
    // The case with Object::Destroy needs this frame, because its destruction waits for the
    // frame's end.
    world.RunFrame(0.016f);
    EXPECT_EQ(f.pTally.calls, c.pCalls);
    EXPECT_EQ(f.qTally.calls, c.qCalls);
    EXPECT_EQ(f.pTally.childCount, c.pChildCount) << "the notice comes after the change";
  }
}

TEST(ChildrenChanged, AListenerMayDestroyItsOwnObject) {
  World world;
  struct SelfDestroyer : Behaviour {
    // Frees the object while its own notice is still being delivered, so the code that sends the
    // notice has to notice that the object is gone before it goes on to the next component.
    void OnTransformChildrenChanged() override { Object::DestroyImmediate(gameObject()); }
  };
  GameObject* parent = GameObject::Create("parent");
  parent->AddComponent<SelfDestroyer>();
  Tally later;
  // Added after SelfDestroyer, so this watcher stands behind it in the order of delivery and would
  // count a call if delivery went on.
  Watch(parent, later);
  // The handle is what can still be asked after the destruction; the raw parent pointer must not
  // be used once SetParent has returned.
  Ref<GameObject> p(parent);
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  EXPECT_FALSE(p);
  EXPECT_EQ(later.calls, 0) << "components after the destroyer are not reached on a freed object";
}

// ----------------------------------------------------------------------------------------------------------

/// Records the world's destroy reason in OnDisable and OnDestroy.
struct ReasonRecorder : Behaviour {
  // Shared by all recorders of a test and filled by appending, so it holds the reasons in the
  // order of the callbacks. It has to be set before the object can be disabled or destroyed.
  std::vector<DestroyReason>* seen = nullptr;
  void OnDisable() override { seen->push_back(World::Current().destroyReason()); }
  void OnDestroy() override { seen->push_back(World::Current().destroyReason()); }
};

TEST(DestroyReasonTest, OnDestroyKnowsWhetherItWasACallAnUnloadOrQuitting) {
  using R = DestroyReason;
  const struct {
    const char* what;
    // Takes the optional itself rather than the World, so that a case can end the world with
    // reset().
    std::function<void(std::optional<World>&, GameObject*, Scene)> act;
    R expected;
  } cases[] = {
      {"Destroy at the frame's end",
       [](std::optional<World>& w, GameObject* go, Scene) {
         Object::Destroy(go);
         w->RunFrame(0.016f);
       },
       R::Destroy},
      {"DestroyImmediate", [](std::optional<World>&, GameObject* go, Scene) { Object::DestroyImmediate(go); }, R::Destroy},
      {"scene unloaded", [](std::optional<World>& w, GameObject*, Scene s) { w->UnloadScene(s); }, R::SceneUnload},
      {"scene's objects destroyed by the scene loader",
       [](std::optional<World>& w, GameObject*, Scene s) { w->DestroySceneObjects(s); }, R::SceneUnload},
      {"destroyed after the quit notice",
       [](std::optional<World>& w, GameObject* go, Scene) {
         // After the notice even an explicit DestroyImmediate reports ApplicationQuit: quitting
         // takes precedence over the call.
         w->NotifyApplicationQuit();
         Object::DestroyImmediate(go);
       },
       R::ApplicationQuit},
      {"world torn down", [](std::optional<World>& w, GameObject*, Scene) { w.reset(); }, R::ApplicationQuit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each act has to destroy both objects, because seen goes out of scope before world does and
    // the recorders write into it.
    std::optional<World> world;
    world.emplace();
    Scene level = world->CreateScene("Level");
    // New objects go to the active scene, so this has to come before Create for the unload cases
    // to reach them.
    world->SetActiveScene(level);
    GameObject* go = GameObject::Create("parent");
    std::vector<DestroyReason> seen;
    for (GameObject* o : {go, GameObject::Create("child", go->transform())})
      o->AddComponent<ReasonRecorder>()->seen = &seen;
    c.act(world, go, level);
    // Two objects with two callbacks each give 4 entries. All must be equal, so the order between
    // parent and child is not tested.
    EXPECT_EQ(seen, std::vector<DestroyReason>(4, c.expected)) << "disable and destroy, parent and child";
  }
}

TEST(DestroyReasonTest, AnUnloadDoesNotColourLaterDestruction) {
  World world;
  Scene level = world.CreateScene("Level");
  world.SetActiveScene(level);
  std::vector<DestroyReason> seen;
  GameObject::Create("in level")->AddComponent<ReasonRecorder>()->seen = &seen;
  // The second scene becomes active before the survivor is created, which places it outside the
  // scene that is unloaded.
  Scene other = world.CreateScene("Other");
  world.SetActiveScene(other);
  GameObject* survivor = GameObject::Create("in other");
  survivor->AddComponent<ReasonRecorder>()->seen = &seen;

  world.UnloadScene(level);
  EXPECT_FALSE(world.isQuitting());
  // The unload reason holds only while the unload runs; afterwards the world is back at the
  // ordinary one.
  EXPECT_EQ(world.destroyReason(), DestroyReason::Destroy);
  Object::DestroyImmediate(survivor);
  // The first pair comes from the object in the level, disable then destroy, and the second pair
  // from the survivor.
  EXPECT_EQ(seen, (std::vector<DestroyReason>{DestroyReason::SceneUnload, DestroyReason::SceneUnload,
                                              DestroyReason::Destroy, DestroyReason::Destroy}));
}

}  // namespace
