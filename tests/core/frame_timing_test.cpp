// The frame loop's cost per section: off unless asked for, and each cost lands in its own section.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>

#include "engine/core/core.h"

using namespace engine;

namespace {

// Serves as both the work and the limit: the section under test must show at least this much per
// run, and each other section must stay below it.
constexpr auto kSpin = std::chrono::milliseconds(3);
constexpr int64_t kSpinNs = std::chrono::duration_cast<std::chrono::nanoseconds>(kSpin).count();

// Busy-waits on the steady clock, so a call takes at least kSpin however fast the machine is.
void Spin() {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Spends kSpin in the callbacks it is told to.
struct Spender : Behaviour {
  // All off by default, so the first, untimed frame runs a new spender without any spinning.
  bool fixed = false, start = false, update = false, late = false, destroy = false;
  void FixedUpdate() override {
    if (fixed) Spin();
  }
  void Start() override {
    if (start) Spin();
  }
  void Update() override {
    if (update) Spin();
  }
  void LateUpdate() override {
    if (late) Spin();
  }
  void OnDestroy() override {
    if (destroy) Spin();
  }
};

/// Where the slow work sits, and the section that must show it.
struct Case {
  const char* name;
  FrameSection section;
  // Called after the untimed frame and before timing is switched on, so the setup itself is not
  // measured.
  std::function<void(World&, Spender&)> arrange;
  /// Frames (of two) in which the work runs.
  int times;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Builds an arrange function for the cases that use a hook instead of a component. The phase is
// captured by value because the returned function outlives this call.
std::function<void(World&, Spender&)> Hook(FramePhase phase) {
  return [phase](World& w, Spender&) { w.AddHook(phase, Spin); };
}

struct EachSection : ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(EachSection, SlowWorkShowsInItsOwnSection) {
  const Case& c = GetParam();
  World world;
  world.time().fixedDeltaTime = 0.02f;
  GameObject* go = GameObject::Create("spender");
  Spender* spender = go->AddComponent<Spender>();
  world.RunFrame(0);  // starts the spender outside the timing
  c.arrange(world, *spender);

  world.SetFrameTiming(true);
  world.RunFrame(0.02f);  // one fixed step a frame
  world.RunFrame(0.02f);
  const FrameTimings t = world.frameTimings();

  EXPECT_EQ(t.frames, 2);
  // Summed over both frames: work that runs twice must show at least 6,000,000 ns, work that runs
  // once 3,000,000 ns.
  EXPECT_GE(t[c.section], c.times * kSpinNs);
  int64_t sum = 0;
  for (int s = 0; s < static_cast<int>(FrameSection::Count); ++s) {
    sum += t.sections[s];
    if (static_cast<FrameSection>(s) != c.section) {
      // This bound also covers both frames together, so ordinary overhead in a section has to stay
      // under 3 ms in total.
      EXPECT_LT(t.sections[s], kSpinNs) << ToString(static_cast<FrameSection>(s)) << " took the time of " << c.name;
    }
  }
  // Not an equality, since a frame may also spend time between its sections.
  EXPECT_GE(t.total, sum) << "whole frames hold their sections";
}

INSTANTIATE_TEST_SUITE_P(
    Frame, EachSection,
    ::testing::Values(
        Case{"FixedUpdate", FrameSection::FixedUpdate, [](World&, Spender& s) { s.fixed = true; }, 2},
        Case{"FixedRoutinesHook", FrameSection::FixedRoutines, Hook(FramePhase::FixedRoutines), 2},
        Case{"PhysicsStepHook", FrameSection::PhysicsStep, Hook(FramePhase::PhysicsStep), 2},
        Case{"InputPollHook", FrameSection::InputPoll, Hook(FramePhase::InputPoll), 2},
        Case{"Start",
             FrameSection::Start,
             [](World&, Spender& s) {
               // The given spender had its Start in the untimed frame, so a new component is
               // needed. Its Start runs in the first timed frame only, hence one run.
               Spender* late = s.gameObject()->AddComponent<Spender>();
               late->start = true;
             },
             1},
        Case{"Update", FrameSection::Update, [](World&, Spender& s) { s.update = true; }, 2},
        Case{"RoutinesHook", FrameSection::Routines, Hook(FramePhase::Routines), 2},
        Case{"NavigationHook", FrameSection::Navigation, Hook(FramePhase::Navigation), 2},
        Case{"AnimationHook", FrameSection::Animation, Hook(FramePhase::Animation), 2},
        Case{"LateUpdate", FrameSection::LateUpdate, [](World&, Spender& s) { s.late = true; }, 2},
        Case{"EndOfFrameHook", FrameSection::EndOfFrame, Hook(FramePhase::EndOfFrame), 2},
        Case{"DeferredDestroy",
             FrameSection::Destroy,
             [](World&, Spender& s) {
               // The destruction is deferred, so OnDestroy spins inside the first timed frame and
               // not during the setup. By the second frame the object is gone, hence one run.
               s.destroy = true;
               Object::Destroy(s.gameObject());
             },
             1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FrameTiming, OffUnlessAskedAndStartsFromZero) {
  World world;
  // In place before the untimed frame, so the zeros read afterwards come from timing being off,
  // not from a lack of work.
  world.AddHook(FramePhase::Animation, Spin);
  EXPECT_FALSE(world.frameTiming());
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(world.frameTimings().frames, 0);
  EXPECT_EQ(world.frameTimings().total, 0);
  EXPECT_EQ(world.frameTimings()[FrameSection::Animation], 0) << "nothing is measured while off";

  world.SetFrameTiming(true);
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(world.frameTimings().frames, 1);
  EXPECT_GE(world.frameTimings()[FrameSection::Animation], kSpinNs);

  // Off keeps the sums for reading; on again starts over.
  world.SetFrameTiming(false);
  // The hook spins here too, but the frame count must stay at 1.
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(world.frameTimings().frames, 1);
  // Switching on clears the sums by itself, before another frame has run.
  world.SetFrameTiming(true);
  EXPECT_EQ(world.frameTimings().frames, 0);
  EXPECT_EQ(world.frameTimings()[FrameSection::Animation], 0);
  world.RunFrame(1.0f / 60);
  // The frame just run gives the reset something to clear. Unlike switching off and on, it leaves
  // the timing flag as it was.
  world.ResetFrameTimings();
  EXPECT_EQ(world.frameTimings().total, 0);
  EXPECT_TRUE(world.frameTiming()) << "a reset keeps measuring";
}
