// The frame's order of callbacks, creation during update, deferred destruction and deactivation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

using namespace engine;

namespace {

std::vector<std::string> gLog;

// Logs every callback as "frame:id:callback".
struct Probe : Behaviour {
  std::string id;
  std::function<void(Probe&)> onUpdate;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void Say(const std::string& what) { gLog.push_back(std::to_string(Time::frameCount()) + ":" + id + ":" + what); }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override {
    Say("Update");
    // Runs after "Update" is logged, so whatever it sets off shows up behind that entry, as
    // "1:b:Awake" does behind "1:a:Update".
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
};

// Only Update: checks that the loop calls nothing it does not override.
struct Ticker : Behaviour {
  std::string id;
  explicit Ticker(std::string i) : id(std::move(i)) {}
  void Update() override { gLog.push_back(std::to_string(Time::frameCount()) + ":" + id + ":Update"); }
};

// Has no end of its own. The first entry is logged inside StartCoroutine, the later ones once a
// frame after the updates. The text is taken by value because the coroutine outlives the call that
// started it, and a reference could dangle.
Routine Every(Probe* p, std::string what) {
  for (;;) {
    p->Say(what);
    co_await NextFrame{};
  }
}

// Started in frame 1's update, it resumes after that frame's LateUpdate calls, then again in frame
// 2 between the FixedUpdate calls and "2:b:Start".
Routine EndOfFrameThenFixed(Probe* p) {
  co_await WaitForEndOfFrame{};
  p->Say("routine end-of-frame");
  co_await WaitForFixedUpdate{};
  p->Say("routine fixed");
}

}  // namespace

TEST(FrameOrder, ThreeFramesWithAddDestroyAndDeactivate) {
  gLog.clear();
  World world;
  // The same length as the frames run below, so each frame from the second on holds one fixed
  // step.
  world.time().fixedDeltaTime = 1.0f / 60.0f;

  GameObject* a = GameObject::Create("A");
  Probe* pa = a->AddComponent<Probe>("a");
  GameObject* c = GameObject::Create("C");
  c->AddComponent<Probe>("c");
  Ref<GameObject> cref(c);
  GameObject* parent = GameObject::Create("P");
  GameObject* kid = GameObject::Create("K", parent->transform());
  Probe* pk = kid->AddComponent<Probe>("k");
  Probe* pe = kid->AddComponent<Probe>("e");
  // Added after the components of C and K, so its Update follows theirs: callbacks go by the order
  // of adding, not by object.
  a->AddComponent<Ticker>("t");

  pa->onUpdate = [&](Probe& self) {
    int f = Time::frameCount();
    if (f == 1) {
      self.gameObject()->AddComponent<Probe>("b");
      self.StartCoroutine(EndOfFrameThenFixed(&self));
    }
    if (f == 2) {
      // Destruction waits for the end of the frame: c still gets its Update and LateUpdate in
      // frame 2, then a single OnDisable and OnDestroy despite the second request.
      Object::Destroy(c);
      Object::Destroy(c);  // a repeat changes nothing
      pk->StartCoroutine(Every(pk, "routine"));
      pe->StartCoroutine(Every(pe, "routine"));
      // Takes effect within the same frame: e logs OnDisable at once and gets no Update in frame
      // 2, yet "3:e:routine" still appears.
      pe->SetEnabled(false);  // disabling alone keeps its routine
    }
    // Reaches the child K in the middle of the update pass, so k logs OnDisable in place of its
    // frame 4 Update. Both routines stop too, and e, already disabled, logs no second OnDisable.
    if (f == 4) parent->SetActive(false);
  };

  for (int i = 0; i < 5; ++i) world.RunFrame(1.0f / 60.0f);

  // Components added before the first frame start in its start phase, so their fixed
  // updates begin in frame 2; b, added during frame 1's update, starts in frame 2.
  const std::vector<std::string> want = {
      "0:a:Awake", "0:a:OnEnable", "0:c:Awake", "0:c:OnEnable", "0:k:Awake", "0:k:OnEnable",
      "0:e:Awake", "0:e:OnEnable",
      "1:a:Start", "1:c:Start", "1:k:Start", "1:e:Start",
      "1:a:Update", "1:b:Awake", "1:b:OnEnable", "1:c:Update", "1:k:Update", "1:e:Update", "1:t:Update",
      "1:a:LateUpdate", "1:c:LateUpdate", "1:k:LateUpdate", "1:e:LateUpdate",
      "1:a:routine end-of-frame",
      "2:a:FixedUpdate", "2:c:FixedUpdate", "2:k:FixedUpdate", "2:e:FixedUpdate",
      "2:a:routine fixed",
      "2:b:Start",
      "2:a:Update", "2:k:routine", "2:e:routine", "2:e:OnDisable",
      "2:c:Update", "2:k:Update", "2:t:Update", "2:b:Update",
      "2:a:LateUpdate", "2:c:LateUpdate", "2:k:LateUpdate", "2:b:LateUpdate",
      "2:c:OnDisable", "2:c:OnDestroy",
      "3:a:FixedUpdate", "3:k:FixedUpdate", "3:b:FixedUpdate",
      "3:a:Update", "3:k:Update", "3:t:Update", "3:b:Update",
      "3:k:routine", "3:e:routine",
      "3:a:LateUpdate", "3:k:LateUpdate", "3:b:LateUpdate",
      "4:a:FixedUpdate", "4:k:FixedUpdate", "4:b:FixedUpdate",
      "4:a:Update", "4:k:OnDisable", "4:t:Update", "4:b:Update",
      "4:a:LateUpdate", "4:b:LateUpdate",
      "5:a:FixedUpdate", "5:b:FixedUpdate", "5:a:Update", "5:t:Update", "5:b:Update",
      "5:a:LateUpdate", "5:b:LateUpdate",
  };
  // Compared while the world is still alive, so callbacks from its teardown cannot enter the log.
  EXPECT_EQ(gLog, want);
  EXPECT_EQ(cref, nullptr);
}

TEST(FrameOrder, HooksAddedAndRemovedFromAHookAreSafe) {
  World world;
  std::vector<int> calls;
  // Captured by reference because the first hook is added before the second one's handle exists.
  // It must be filled in before the first frame runs.
  int second = 0;
  world.AddHook(FramePhase::EndOfFrame, [&] {
    calls.push_back(1);
    // Many additions force the hook list to grow and re-sort while this hook runs.
    if (calls.size() == 1)
      for (int i = 0; i < 64; ++i) world.AddHook(FramePhase::EndOfFrame, [&] { calls.push_back(3); }, -1);
    // Runs again in the second frame with a handle that is already removed, which must leave the
    // other hooks alone.
    world.RemoveHook(second);
  });
  // Order 5 places it behind the first hook, so it is removed before its turn comes.
  second = world.AddHook(FramePhase::EndOfFrame, [&] { calls.push_back(2); }, 5);
  world.RunFrame(0.016f);
  EXPECT_EQ(calls, (std::vector<int>{1})) << "a hook removed during the pass does not run; new ones wait";
  calls.clear();
  world.RunFrame(0.016f);
  // The 64 added hooks plus the first one. Order -1 puts the 64 ahead, so the first hook finds 65
  // calls, not 1, and adds no more.
  EXPECT_EQ(calls.size(), 65u);
  EXPECT_EQ(calls.back(), 1) << "lower order runs first";
}

TEST(FrameOrder, HookPhasesRunInFrameOrder) {
  World world;
  world.time().fixedDeltaTime = 0.02f;
  std::vector<std::string> ran;
  const std::pair<FramePhase, const char*> phases[] = {
      {FramePhase::EndOfFrame, "EndOfFrame"}, {FramePhase::Animation, "Animation"},
      {FramePhase::Navigation, "Navigation"}, {FramePhase::Routines, "Routines"},
      {FramePhase::InputPoll, "InputPoll"},   {FramePhase::PhysicsStep, "PhysicsStep"},
      {FramePhase::FixedRoutines, "FixedRoutines"},
  };
  // Added in reverse, so only the loop's order can put them right.
  for (const auto& [phase, name] : phases) world.AddHook(phase, [&ran, name = name] { ran.push_back(name); });
  // One fixed step long, so the two fixed phases run once each and the list has no repeats.
  world.RunFrame(0.02f);
  EXPECT_EQ(ran, (std::vector<std::string>{"FixedRoutines", "PhysicsStep", "InputPoll", "Routines", "Navigation",
                                           "Animation", "EndOfFrame"}));
}
