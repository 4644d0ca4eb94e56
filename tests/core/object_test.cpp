// Handles, destruction, hierarchy, activation and lookups.
#include <gtest/gtest.h>

#include "engine/core/core.h"

using namespace engine;

namespace {

// Checks how objects live, die and hang together, mostly by creating small trees in a World and
// asking them questions afterwards. Object::Destroy only requests a destruction and RunFrame
// carries it out, so tests run a frame between the two, and Ref handles tell whether the target is
// still there. The hierarchy tests follow what a parent passes down: activation, pose and change
// notices. Small components count callbacks or offer an interface to look up. Each test has its
// own World, which must exist before the first object is created.
struct Counter : Behaviour {
  int disables = 0, destroys = 0;
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }
};

// Not derived from Behaviour, so finding it depends on what the component really is and not on its
// base class.
struct IPing {
  virtual ~IPing() = default;
  virtual int Ping() = 0;
};

struct Pinger : Behaviour, IPing {
  int Ping() override { return 7; }
};

}  // namespace

TEST(Handles, ReadAsNoneAfterDestruction) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  Ref<GameObject> p(parent), c(child);
  // Handles to a component and to a transform are taken too, since they must die together with the
  // object that owns them.
  Ref<Counter> comp(child->AddComponent<Counter>());
  Ref<Transform> ct(child->transform());

  Object::Destroy(parent);
  Object::Destroy(parent);  // repeat is harmless
  EXPECT_TRUE(p) << "deferred destruction waits for the end of the frame";
  world.RunFrame(0.016f);

  // Only the parent was destroyed by name; the child, its component and its transform went with
  // it.
  for (bool alive : {p.IsAlive(), c.IsAlive(), comp.IsAlive(), ct.IsAlive()}) EXPECT_FALSE(alive);
  // Going through a dead handle throws instead of touching freed memory, while testing or
  // comparing it, as below, does not throw.
  EXPECT_THROW(p->name(), DeadRefError);
  EXPECT_THROW(comp->disables, DeadRefError);
  EXPECT_EQ(comp, nullptr);

  // A slot reused by a new object does not revive old handles.
  GameObject* fresh = GameObject::Create("fresh");
  EXPECT_FALSE(p);
  EXPECT_EQ(Ref<GameObject>(fresh)->name(), "fresh");
}

TEST(Handles, DestroyCallbacksRunOnceAndDelayIsHonoured) {
  World world;
  struct Tally : Behaviour {
    // The counts live outside the component, because they are read after both components are gone.
    int* disables = nullptr;
    int* destroys = nullptr;
    void OnDisable() override { ++*disables; }
    void OnDestroy() override { ++*destroys; }
  };
  int disables = 0, destroys = 0;
  GameObject* go = GameObject::Create("go");
  GameObject* kid = GameObject::Create("kid", go->transform());
  for (GameObject* g : {go, kid}) {
    auto* t = g->AddComponent<Tally>();
    t->disables = &disables;
    t->destroys = &destroys;
  }
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.05f);
  // Two frames of 0.02 s make 0.04 s, just short of the delay.
  for (int i = 0; i < 2; ++i) world.RunFrame(0.02f);
  ASSERT_TRUE(ref) << "0.04 s into a 0.05 s delay";
  Object::Destroy(go);  // a repeat may bring it forward to this frame's end
  // The repeated request runs no callbacks by itself; they wait for the frame.
  EXPECT_EQ(disables + destroys, 0);
  world.RunFrame(0.02f);
  EXPECT_FALSE(ref);
  // One call each for go and kid, although only go was asked to be destroyed.
  EXPECT_EQ(disables, 2);
  EXPECT_EQ(destroys, 2);
  world.RunFrame(0.02f);  // the stale entry of the first request is skipped safely
  EXPECT_EQ(destroys, 2);
}

TEST(Hierarchy, ActivationPropagatesAndComponentsAreFound) {
  World world;
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  Counter* cb = b->AddComponent<Counter>();
  b->AddComponent<Pinger>();

  root->SetActive(false);
  EXPECT_FALSE(b->activeInHierarchy());
  // The object's own flag is untouched when an ancestor is switched off; only the state in the
  // hierarchy follows. That is why switching the root on again is enough to bring b back.
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(cb->disables, 1);
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr) << "inactive objects are skipped";
  EXPECT_EQ(root->GetComponentInChildren<Counter>(true), cb);
  root->SetActive(true);
  EXPECT_TRUE(b->activeInHierarchy());

  EXPECT_EQ(root->GetComponentInChildren<IPing>()->Ping(), 7) << "lookup by interface";
  // The search starts at the object itself, so b's own transform is found before a's.
  EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
  // The path is relative to the transform it is called on and leaves out that transform's own
  // name.
  EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
  EXPECT_EQ(root->transform()->Find("a/x"), nullptr);
  EXPECT_EQ(GameObject::Find("b"), b);
  EXPECT_EQ(GameObject::Find("root/a/b"), b);
  // A path may start anywhere in the tree, not only at a root object.
  EXPECT_EQ(GameObject::Find("a/b"), b);

  b->SetTag("Player");
  EXPECT_EQ(GameObject::FindWithTag("Player"), b);
  // Switching off the parent hides b from the lookups by tag and by name, although its own flag is
  // still on.
  a->SetActive(false);
  EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
}

// Moves one object from the root to q, then to p, then back to the root, and expects its world
// position and rotation to stay put each time. The parents are turned and scaled so that a wrong
// conversion would show.
TEST(Hierarchy, SetParentKeepsWorldPoseUnderRotatedScaledParents) {
  World world;
  GameObject* p = GameObject::Create("p");
  p->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(10, 70, -30));
  p->transform()->SetLocalScale({2, 2, 2});
  GameObject* q = GameObject::Create("q", p->transform());
  q->transform()->SetLocalPosition({0.5f, -1, 2});
  q->transform()->SetLocalRotation(Quaternion::Euler(0, 45, 0));
  GameObject* obj = GameObject::Create("obj");
  obj->transform()->SetPositionAndRotation({-4, 5, 6}, Quaternion::Euler(30, 20, 10));

  struct Case {
    Transform* parent;
    bool stays;
  };
  for (Case c : {Case{q->transform(), true}, Case{p->transform(), true}, Case{nullptr, true}}) {
    // Taken anew in each round, so every move is compared with the pose just before it and errors
    // do not add up over the rounds.
    Vector3 pos = obj->transform()->position();
    Quaternion rot = obj->transform()->rotation();
    obj->transform()->SetParent(c.parent, c.stays);
    EXPECT_LT(Vector3::Distance(obj->transform()->position(), pos), 1e-4f);
    EXPECT_LT(Quaternion::Angle(obj->transform()->rotation(), rot), 0.05f);
  }
  // Checked after the whole trip, so the compensation for p's scale of 2 must have been undone on
  // the way back.
  EXPECT_LT(Vector3::Distance(obj->transform()->lossyScale(), Vector3::one), 1e-4f);

  // Without keeping the world pose the local pose is kept instead.
  obj->transform()->SetLocalPosition({1, 0, 0});
  obj->transform()->SetParent(p->transform(), false);
  EXPECT_EQ(obj->transform()->localPosition(), Vector3(1, 0, 0));
  EXPECT_LT(Vector3::Distance(obj->transform()->position(), p->transform()->TransformPoint({1, 0, 0})), 1e-4f);

  // A child cannot become its own ancestor's parent.
  LogCapture cap;
  // obj has just become a child of p, so this would close a loop. The call is refused with an
  // error and p stays a root.
  p->transform()->SetParent(obj->transform());
  EXPECT_EQ(cap.Count(LogLevel::Error, "descendant"), 1);
  EXPECT_EQ(p->transform()->parent(), nullptr);
}

TEST(Hierarchy, ParentChangedReachesEveryDescendant) {
  World world;
  struct Notice : Behaviour {
    int count = 0;
    void OnTransformParentChanged() override { ++count; }
  };
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* c = GameObject::Create("c", b->transform());
  // Attached after the tree is built, so the parenting done by Create is not counted.
  Notice* nb = b->AddComponent<Notice>();
  Notice* nc = c->AddComponent<Notice>();
  GameObject* other = GameObject::Create("other");
  // Only b gets a new parent; c keeps b as its parent and is still told.
  b->transform()->SetParent(other->transform());
  EXPECT_EQ(nb->count, 1);
  EXPECT_EQ(nc->count, 1);
}

TEST(Scenes, KeptObjectsSurviveUnload) {
  World world;
  Scene level = world.CreateScene("Level1");
  world.SetActiveScene(level);
  Ref<GameObject> inLevel(GameObject::Create("enemy"));
  GameObject* keeper = GameObject::Create("manager");
  // Moves the object out of the level into the kept scene, so the unload passes it by.
  Object::KeepAcrossScenes(keeper);
  Ref<GameObject> kept(keeper);
  EXPECT_EQ(keeper->scene(), world.keptScene());
  EXPECT_EQ(GameObject::Find("manager"), keeper) << "kept objects are findable";
  world.UnloadScene(level);
  EXPECT_FALSE(inLevel);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(level.isLoaded());
}

TEST(Hierarchy, AwakeOfAnActivatedParentSeesItsChildrenActive) {
  World world;
  struct Child : Behaviour {};
  struct Parent : Behaviour {
    Child* found = nullptr;
    bool childActive = false;
    void Awake() override {
      // Inactive objects are skipped by this search, so it finds the kid only if the whole tree is
      // already active when Awake runs.
      found = GetComponentInChildren<Child>();
      childActive = transform()->GetChild(0)->gameObject()->activeInHierarchy();
    }
  };
  // Created inactive so that Awake waits for SetActive, by which time the child and both
  // components are in place.
  GameObject* root = GameObject::Create("root", nullptr, false);
  GameObject* kid = GameObject::Create("kid", root->transform());
  Child* child = kid->AddComponent<Child>();
  Parent* parent = root->AddComponent<Parent>();
  root->SetActive(true);
  EXPECT_TRUE(parent->childActive);
  EXPECT_EQ(parent->found, child);
}
