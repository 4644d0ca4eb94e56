/*
 * Runs whole animators on small rigs and compares bone and root positions with values worked out
 * by hand. Each test creates a World, a Rig and a controller from JSON, then advances time either
 * with Animator::Update, for exact steps, or with World::RunFrame, when the frame loop itself is
 * under test. The tests build up from parameters to states, layers, root motion, events, state
 * behaviours and target matching. Clips that hold one position show by the bone's x which state is
 * playing and with what weight.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/anim_test_util.h"

namespace engine {
namespace {

using test::Controller;
using test::HoldClip;
using test::PositionClip;
using test::Rig;

// One frame at 60 per second, for tests where the exact step does not matter.
constexpr float kFrame = 1.0f / 60.0f;

// A: Bone at x 1, B: Bone at x 3 (both 1 s loops); "Go" moves A to B and back.
const char* kTwoStates = R"({
  "parameters": [ { "name": "Speed", "type": "Float" }, { "name": "Count", "type": "Int", "default": 2 },
                  { "name": "Armed", "type": "Bool", "default": true }, { "name": "Go", "type": "Trigger" } ],
  "layers": [ { "name": "Base", "states": [ { "name": "A", "clip": "A", "tag": "Calm" }, { "name": "B", "clip": "B" } ],
    "transitions": [ { "from": "A", "to": "B", "duration": 0, "conditions": [ { "parameter": "Go", "mode": "If" } ] },
                     { "from": "B", "to": "A", "duration": 0, "conditions": [ { "parameter": "Go", "mode": "If" } ] } ] } ]
})";

// Builds a new controller and new clips on each call, so no test sees changes made by another.
std::shared_ptr<AnimatorController> TwoStates() {
  return Controller(kTwoStates, {{"A", HoldClip("A", "Bone", {1, 0, 0})}, {"B", HoldClip("B", "Bone", {3, 0, 0})}});
}

TEST(AnimatorParameterTest, SetAndGetByNameAndHash) {
  World world;
  Rig rig;
  rig.animator->SetRuntimeAnimatorController(TwoStates());
  Animator* a = rig.animator;
  // The defaults must be readable as soon as the controller is set, before any Update.
  EXPECT_EQ(a->GetInteger("Count"), 2) << "defaults";
  EXPECT_TRUE(a->GetBool("Armed"));
  a->SetFloat("Speed", 1.5f);
  // Written by hash and read back by name below, while Speed goes the other way round, so both
  // forms must reach the same parameter.
  a->SetInteger(Animator::StringToHash("Count"), 7);
  a->SetBool("Armed", false);
  a->SetTrigger("Go");
  EXPECT_FLOAT_EQ(a->GetFloat(Animator::StringToHash("Speed")), 1.5f);
  EXPECT_EQ(a->GetInteger("Count"), 7);
  EXPECT_FALSE(a->GetBool("Armed"));
  EXPECT_TRUE(a->GetBool("Go"));
  a->ResetTrigger("Go");
  EXPECT_FALSE(a->GetBool("Go"));

  // A new controller starts from its defaults again.
  a->SetRuntimeAnimatorController(TwoStates());
  EXPECT_EQ(a->GetInteger("Count"), 2);
}

// A wrong name or type must be harmless in a loop that runs every frame: the value stays as it was
// and the log is not flooded.
TEST(AnimatorParameterTest, UnknownOrMistypedNamesWarnOnceAndChangeNothing) {
  World world;
  Rig rig;
  rig.animator->SetRuntimeAnimatorController(TwoStates());
  Animator* a = rig.animator;
  LogCapture cap;
  for (int i = 0; i < 3; ++i) {
    a->SetFloat("Ghost", 1);
    a->SetTrigger(Animator::StringToHash("Ghost"));
    // There is no conversion between types, so Count keeps its default of 2.
    a->SetFloat("Count", 5);  // an Int
  }
  EXPECT_EQ(a->GetFloat("Ghost"), 0.0f);
  EXPECT_EQ(a->GetInteger("Count"), 2);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "parameter 'Ghost' does not exist"), 1);
  // The name and the hash are remembered separately, so three rounds give two warnings. The read
  // of "Ghost" above adds none, because that name was already reported.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "does not exist"), 2) << "by name and by hash";
  EXPECT_EQ(cap.Count(LogLevel::Warning, "'Count' is of type Int, not Float"), 1);
}

// The damped form takes a damping time and a step, and has to be called again each frame to keep
// moving. The 120 further calls cover 2 s, ten times the damping time of 0.2, which is enough to
// settle within 0.01 of the goal.
TEST(AnimatorParameterTest, DampedFloatEasesInWithoutOvershoot) {
  World world;
  Rig rig;
  rig.animator->SetRuntimeAnimatorController(TwoStates());
  Animator* a = rig.animator;
  a->SetFloat("Speed", 2, 0.2f, kFrame);
  const float first = a->GetFloat("Speed");
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 0.5f) << "one frame moves only part of the way";
  float last = first;
  for (int i = 0; i < 120; ++i) {
    a->SetFloat("Speed", 2, 0.2f, kFrame);
    // Checked on every call, since a value that swings past 2 and returns would still pass the
    // final check.
    EXPECT_GE(a->GetFloat("Speed"), last);
    EXPECT_LE(a->GetFloat("Speed"), 2.0f);
    last = a->GetFloat("Speed");
  }
  EXPECT_NEAR(last, 2.0f, 0.01f);
}

TEST(AnimatorStateTest, TriggerFiresOneTransitionAndIsConsumed) {
  World world;
  Rig rig;
  Animator* a = rig.animator;
  a->SetRuntimeAnimatorController(TwoStates());
  // The first Update poses the bone from the default state, which is the first one listed.
  a->Update(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Calm"));
  EXPECT_FLOAT_EQ(rig.bone->localPosition().x, 1);

  a->SetTrigger("Go");
  a->Update(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  // A state answers to its short name and also to its name with the layer in front.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Base.B"));
  EXPECT_FALSE(a->GetBool("Go")) << "the transition used the trigger";
  EXPECT_FLOAT_EQ(rig.bone->localPosition().x, 3);
  // Both transitions wait for the same trigger. If it stayed set, the state would flip on each
  // update, and the odd number of updates would end in A.
  for (int i = 0; i < 5; ++i) a->Update(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B")) << "B -> A needs a new trigger";
}

TEST(AnimatorStateTest, ExitTimeStartsTheTransitionWhenThePlayheadPassesIt) {
  // The steps of 0.125 s are exact in binary, so the playhead lands on the exit time without
  // rounding: 0.75 takes 6 steps and 1.5 takes 12, in the second loop.
  const struct {
    float exitTime;
    int framesInA;  // 0.125 s frames over a 1 s loop; an exit time of 0 waits for the next loop
  } cases[] = {{0.75f, 6}, {1.5f, 12}, {0.0f, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exitTime);
    World world;
    Rig rig;
    // The doubled braces are format escapes for single JSON braces; the lone pair receives the
    // exit time.
    auto ctrl = Controller(fmt::format(R"({{ "layers": [ {{ "name": "Base",
        "states": [ {{ "name": "A", "clip": "A" }}, {{ "name": "B", "clip": "B" }} ],
        "transitions": [ {{ "from": "A", "to": "B", "hasExitTime": true, "exitTime": {}, "duration": 0 }} ] }} ] }})",
                                       c.exitTime),
                           {{"A", HoldClip("A", "Bone", {1, 0, 0})}, {"B", HoldClip("B", "Bone", {3, 0, 0})}});
    rig.animator->SetRuntimeAnimatorController(ctrl);
    int frames = 0;
    // The limit of 100 frames makes a transition that never starts fail the test instead of
    // hanging it.
    while (rig.animator->GetCurrentAnimatorStateInfo(0).IsName("A") && frames < 100) {
      rig.animator->Update(0.125f);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesInA);
  }
}

// A holds x 0, B holds x 2, A lasts 2 s: cross-fades blend the two by elapsed time.
TEST(AnimatorStateTest, CrossFadeBlendsPosesByElapsedTime) {
  // Both rows describe a fade of one second, since half of A's 2 s length is also 1 s. They can
  // therefore share all the expected positions below.
  const struct {
    const char* name;
    bool fixed;
    float duration;  // seconds, or a fraction of A's 2 s
  } cases[] = {{"fixed", true, 1.0f}, {"normalised", false, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Rig rig;
    Animator* a = rig.animator;
    a->SetRuntimeAnimatorController(Controller(R"({ "layers": [ { "name": "Base",
        "states": [ { "name": "A", "clip": "A" }, { "name": "B", "clip": "B" } ] } ] })",
                                               {{"A", HoldClip("A", "Bone", {0, 0, 0}, 2)}, {"B", HoldClip("B", "Bone", {2, 0, 0})}}));
    // A must be playing before the fade is asked for, so that there is a pose to fade from.
    a->Update(kFrame);
    if (c.fixed) {
      a->CrossFadeInFixedTime("B", c.duration);
    } else {
      a->CrossFade("B", c.duration);
    }
    a->Update(0.25f);
    // A quarter of the fade has passed, so B's x of 2 counts for a quarter and gives 0.5.
    EXPECT_NEAR(rig.bone->localPosition().x, 0.5f, 1e-4f);
    a->Update(0.25f);
    EXPECT_NEAR(rig.bone->localPosition().x, 1.0f, 1e-4f) << "half way";
    EXPECT_TRUE(a->IsInTransition(0));
    // Until the fade ends, the state being left stays the current one and the goal is reported as
    // the next.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
    // The elapsed time is now 0.95 s, just short of the end. The following 0.1 s takes it past 1
    // s, where B becomes the current state.
    a->Update(0.45f);
    EXPECT_TRUE(a->IsInTransition(0));
    a->Update(0.1f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(rig.bone->localPosition().x, 2.0f, 1e-4f);
  }
}

TEST(AnimatorStateTest, PlaySwitchesAtOnceAtTheGivenTime) {
  World world;
  Rig rig;
  Animator* a = rig.animator;
  a->SetRuntimeAnimatorController(Controller(R"({ "layers": [ { "name": "Base",
      "states": [ { "name": "A", "clip": "A" }, { "name": "Ramp", "clip": "Ramp" } ] } ] })",
                                             {{"A", HoldClip("A", "Bone", {1, 0, 0})},
                                              {"Ramp", PositionClip("Ramp", "Bone", {{0, {0, 0, 0}}, {2, {4, 0, 0}}}, WrapMode::Once)}}));
  // The start time is a fraction of the clip, so 0.5 of the 2 s ramp starts at 1 s. The half
  // second below leads to 1.5 s, which is 0.75 of the clip and x 3.
  a->Play("Base.Ramp", -1, 0.5f);
  // Checked before any Update, because Play changes the state at once and not on the next frame.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Ramp"));
  a->Update(0.5f);
  const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(info.length, 2);
  EXPECT_FALSE(info.loop);
  EXPECT_NEAR(rig.bone->localPosition().x, 3.0f, 1e-4f);
  const auto clips = a->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name, "Ramp");
  a->Update(5);
  EXPECT_NEAR(rig.bone->localPosition().x, 4.0f, 1e-4f) << "a once clip holds its end";

  LogCapture cap;
  a->Play("Nowhere");
  // An unknown state name leaves the running state alone and gives only a warning.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Ramp"));
  EXPECT_EQ(cap.Count(LogLevel::Warning, "state 'Nowhere' could not be found"), 1);
}

// Base holds x 1; the upper layer holds x 3 (override) or moves x by +2 over its 1 s clip (additive).
TEST(AnimatorLayerTest, WeightsBlendingAndMasks) {
  // Override moves from the base value towards the layer's: at weight 0.5, x goes half way from 1
  // to 3, giving 2. Additive adds only the change since the clip's first frame, so 5 to 6 counts
  // as 1 and half weight gives 1.5. An empty mask lets every bone through, while a list without
  // "Bone" shuts it out.
  const struct {
    const char* name;
    const char* blending;
    const char* mask;
    float weight, expected;
  } cases[] = {
      {"override off", "Override", "[]", 0, 1},    {"override on", "Override", "[]", 1, 3},
      {"override half", "Override", "[]", 0.5f, 2}, {"masked out", "Override", R"(["Other"])", 1, 1},
      {"additive on", "Additive", "[]", 1, 2},      {"additive half", "Additive", "[]", 0.5f, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Rig rig;
    auto upper = std::string(c.blending) == "Additive" ? PositionClip("Up", "Bone", {{0, {5, 0, 0}}, {1, {7, 0, 0}}})
                                                        : HoldClip("Up", "Bone", {3, 0, 0});
    Animator* a = rig.animator;
    a->SetRuntimeAnimatorController(Controller(fmt::format(R"({{ "layers": [
        {{ "name": "Base", "states": [ {{ "name": "A", "clip": "A" }} ] }},
        {{ "name": "Upper", "weight": 0.25, "blending": "{}", "mask": {}, "states": [ {{ "name": "U", "clip": "Up" }} ] }} ] }})",
                                                           c.blending, c.mask),
                                               {{"A", HoldClip("A", "Bone", {1, 0, 0})}, {"Up", upper}}));
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
    // The weight from the file is checked first, then replaced by the row's own weight at run
    // time.
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.25f) << "the layer's own default";
    a->SetLayerWeight(a->GetLayerIndex("Upper"), c.weight);
    a->Update(0.5f);  // half way the additive clip is +1 from its first frame
    EXPECT_NEAR(rig.bone->localPosition().x, c.expected, 1e-4f);
  }
}

// Uses World::RunFrame throughout, because a direct Update would bypass the enabled flag that this
// test is about.
TEST(AnimatorTest, FrameLoopDrivesEnabledAnimatorsAndDisableResetsUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "reset");
    World world;
    Rig rig;
    Animator* a = rig.animator;
    a->SetRuntimeAnimatorController(TwoStates());
    a->SetKeepAnimatorStateOnDisable(keep);
    world.RunFrame(kFrame);
    a->SetTrigger("Go");
    world.RunFrame(kFrame);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    // Saved while the animator is still enabled, for comparison after a frame in which it is
    // disabled.
    const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    a->SetEnabled(false);
    world.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t) << "a disabled animator does not advance";
    a->SetEnabled(true);
    world.RunFrame(kFrame);
    // The trigger was used up by the first switch, so after a reset nothing leads back to B and
    // the animator stays in A. With the keep flag set it goes on in B.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), keep);
  }
}

// ------------------------------------------------------------------------------------------------------------
// Root motion: "Bone" travels 1.4 m along z per 1 s loop.

std::shared_ptr<AnimatorController> Walker() {
  auto walk = PositionClip("Walk", "Bone", {{0, {0, 1, 0}}, {1, {0, 1, 1.4f}}});
  // Naming the bone here turns its travel into root motion; otherwise the clip would only move the
  // bone.
  walk->rootMotionBone = "Bone";
  return Controller(R"({ "layers": [ { "name": "Base", "states": [ { "name": "Walk", "clip": "Walk" } ] } ] })", {{"Walk", walk}});
}

// Adds up the motion offered in each callback without applying it, so a root that moves anyway
// must have been moved by the animator.
class MoveHandler : public Behaviour {
 public:
  void OnAnimatorMove() override {
    ++calls;
    seen += GetComponent<Animator>()->deltaPosition();
  }
  int calls = 0;
  Vector3 seen;
};

TEST(AnimatorRootMotionTest, MovesTheObjectAlongItsFacing) {
  // Fifteen steps of 0.1 s make one and a half loops, so the travel is 1.5 times 1.4, or 2.1 m,
  // and has to carry over the loop's end. A yaw of 90 degrees turns the clip's z into world x.
  const struct {
    float yaw;
    Vector3 travel;
  } cases[] = {{0, {0, 0, 2.1f}}, {90, {2.1f, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    World world;
    Rig rig;
    // Starting away from the origin shows that the travel is added to the object's position and
    // does not replace it.
    rig.root->transform()->SetPositionAndRotation({1, 0, 1}, Quaternion::Euler(0, c.yaw, 0));
    rig.animator->SetRuntimeAnimatorController(Walker());
    rig.animator->SetApplyRootMotion(true);
    for (int i = 0; i < 15; ++i) rig.animator->Update(0.1f);
    const Vector3 moved = rig.root->transform()->position() - Vector3(1, 0, 1);
    EXPECT_NEAR(moved.x, c.travel.x, 1e-3f);
    EXPECT_NEAR(moved.z, c.travel.z, 1e-3f);
    // The travel goes to the root alone. If the bone kept it as well, the body would move twice as
    // far as intended.
    EXPECT_NEAR(rig.bone->localPosition().z, 0, 1e-5f) << "the bone keeps its start";
    EXPECT_NEAR(rig.bone->localPosition().y, 1, 1e-5f);
  }
}

TEST(AnimatorRootMotionTest, OnAnimatorMoveTakesOverAndStillSeesTheDelta) {
  World world;
  Rig rig;
  auto* handler = rig.root->AddComponent<MoveHandler>();
  rig.animator->SetRuntimeAnimatorController(Walker());
  rig.animator->SetApplyRootMotion(true);
  for (int i = 0; i < 10; ++i) world.RunFrame(0.05f);
  // Applying root motion is switched on, yet the root stays still, because an enabled handler
  // takes over the job.
  EXPECT_EQ(rig.root->transform()->position(), Vector3::zero);
  EXPECT_EQ(handler->calls, 10);
  // Ten frames of 0.05 s are half a loop, so the deltas add up to 0.7 m, and each single frame
  // contributes 0.07 m.
  EXPECT_NEAR(handler->seen.z, 0.7f, 1e-3f);
  EXPECT_NEAR(rig.animator->deltaPosition().z, 0.07f, 1e-4f);

  // Taking over depends on the handler being enabled, not merely present; the next frame moves the
  // root by one delta of 0.07 m.
  handler->SetEnabled(false);
  world.RunFrame(0.05f);
  EXPECT_NEAR(rig.root->transform()->position().z, 0.07f, 1e-4f) << "a disabled handler hands it back";
}

// A handler that does its own thing, then asks for the animator's motion `applies` times a callback.
class PartialHandler : public Behaviour {
 public:
  void OnAnimatorMove() override {
    // The handler's own move comes first, so the built-in motion has to add to the position it
    // finds and not to one saved before the callback.
    transform()->Translate(extra, Space::World);
    // Each return value is kept, since it tells whether that call applied any motion.
    for (int i = 0; i < applies; ++i) results.push_back(GetComponent<Animator>()->ApplyBuiltinRootMotion());
  }
  Vector3 extra;
  int applies = 1;
  std::vector<bool> results;
};

// "Turn": "Bone" travels 1 m along z and turns 90 degrees about y per 1 s loop.
std::shared_ptr<AnimatorController> Turner() {
  auto turn = PositionClip("Turn", "Bone", {{0, {0, 1, 0}}, {1, {0, 1, 1}}});
  // With a turn in the clip, the direction of travel changes from step to step, so applying motion
  // twice or in the wrong order shows up in position and angle.
  turn->curves[0].rotation = {{0, Quaternion::identity}, {1, Quaternion::Euler(0, 90, 0)}};
  turn->rootMotionBone = "Bone";
  return Controller(R"({ "layers": [ { "name": "Base", "states": [ { "name": "Turn", "clip": "Turn" } ] } ] })", {{"Turn", turn}});
}

TEST(AnimatorRootMotionTest, AHandlerCanApplyTheBuiltInMotionItself) {
  // The rows vary the applyRootMotion flag, an extra move and the number of requests. In each of
  // them the handled rig must end where the plain one does, apart from the extra move.
  const struct {
    const char* what;
    bool applyRootMotion;
    Vector3 extra;
    int applies;
  } cases[] = {
      {"with applyRootMotion on", true, {}, 1},
      {"with applyRootMotion off", false, {}, 1},
      {"after a move of its own", true, {0, 0.5f, 0}, 1},
      {"asked twice in one callback", true, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reference: the same motion applied by the animator with no handler.
    World world;
    Rig plain;
    plain.animator->SetRuntimeAnimatorController(Turner());
    plain.animator->SetApplyRootMotion(true);
    Rig handled;
    auto* handler = handled.root->AddComponent<PartialHandler>();
    handler->extra = c.extra;
    handler->applies = c.applies;
    handled.animator->SetRuntimeAnimatorController(Turner());
    handled.animator->SetApplyRootMotion(c.applyRootMotion);
    for (Rig* r : {&plain, &handled}) r->root->transform()->SetPosition({2, 0, 0});
    // Both rigs take the same steps from the same start, so the plain one can serve as the
    // expected result.
    for (int i = 0; i < 5; ++i) {
      plain.animator->Update(0.1f);
      handled.animator->Update(0.1f);
    }
    const Transform* a = plain.root->transform();
    const Transform* b = handled.root->transform();
    // Half a loop turns 45 degrees. Without this check two rigs that never moved would agree and
    // pass.
    EXPECT_GT(a->eulerAngles().y, 40.0f) << "the clip turned the reference";
    // The handler's own move happens once in each of the five updates, so five times that amount
    // is taken off before comparing: 0.5 m becomes 2.5 m in y.
    const Vector3 off = b->position() - a->position() - c.extra * 5.0f;
    EXPECT_NEAR(off.magnitude(), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(a->rotation(), b->rotation()), 0, 1e-2f);
    // The first request in a callback returns true and any later one false, so asking twice gives
    // true, false, repeated five times.
    std::vector<bool> expected;
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < c.applies; ++k) expected.push_back(k == 0);
    EXPECT_EQ(handler->results, expected) << "each evaluation's motion is applied once";
  }
}

// Covers two ways of having no motion: no controller at all, and clips that name no root bone.
// Both must return false and leave the root where it is.
TEST(AnimatorRootMotionTest, NothingToApplyOutsideAnEvaluationWithMotion) {
  World world;
  Rig rig;
  EXPECT_FALSE(rig.animator->ApplyBuiltinRootMotion()) << "no controller, no motion";
  rig.animator->SetRuntimeAnimatorController(TwoStates());
  rig.animator->Update(0.1f);
  EXPECT_FALSE(rig.animator->ApplyBuiltinRootMotion()) << "clips without a root bone";
  EXPECT_EQ(rig.root->transform()->position(), Vector3::zero);
}

// ------------------------------------------------------------------------------------------------------------
// Animation events.

class StepCounter : public Behaviour {
 public:
  // Counts calls without an argument; the method below stores each integer it is given, so the
  // order of events can be checked too.
  void Step() { ++steps; }
  void Tagged(int n) { tags.push_back(n); }
  int steps = 0;
  std::vector<int> tags;
};

// A component with no method the test clips call, used to see how the animator treats components
// that cannot take an event.
class Bystander : public Behaviour {
 public:
  void Other() {}
};

// Events find their target by method name through the type registry, so both event tests call this
// before they build their rigs.
void RegisterEventTypes() {
  TypeRegistry::Register<StepCounter>("AnimTestStepCounter", [](TypeBuilder<StepCounter>& t) {
    t.Method("Step", &StepCounter::Step).Method("Tagged", &StepCounter::Tagged);
  });
  TypeRegistry::Register<Bystander>("AnimTestBystander", [](TypeBuilder<Bystander>& t) { t.Method("Other", &Bystander::Other); });
}

TEST(AnimatorEventTest, FiresOncePerPassAlsoAcrossLoops) {
  RegisterEventTypes();
  World world;
  Rig rig;
  // Added ahead of the counter, so the event has to get past a component that cannot receive it.
  rig.root->AddComponent<Bystander>();
  auto* counter = rig.root->AddComponent<StepCounter>();
  auto clip = HoldClip("Steps", "Bone", Vector3::zero);
  clip->events.push_back({0.0f, "Tagged", EventArgKind::Int, {}, 0, 0});
  clip->events.push_back({0.25f, "Step", EventArgKind::None, {}, 0, 0});
  clip->events.push_back({0.75f, "Tagged", EventArgKind::Int, {}, 75, 0});
  rig.animator->SetRuntimeAnimatorController(
      Controller(R"({ "layers": [ { "name": "Base", "states": [ { "name": "S", "clip": "Steps" } ] } ] })", {{"Steps", clip}}));

  LogCapture cap;
  // Each row gives a step and the totals expected after it. The last row goes from 1.125 to 3.125
  // and passes 0.25 and 0.75 twice each and the start twice, so Step rises from 1 to 3 and the
  // tags gain 75, 0, 75, 0. An event fires when the playhead reaches its time and not again on the
  // next step.
  const struct {
    float dt;
    int steps;
    std::vector<int> tags;
  } frames[] = {
      {0.125f, 0, {0}},        // the event at the very start fires on the first evaluation
      {0.125f, 1, {0}},        // lands exactly on 0.25
      {0.125f, 1, {0}},        // no repeat
      {0.5f, 1, {0, 75}},      // 0.875
      {0.25f, 1, {0, 75, 0}},  // 1.125: over the loop's end, onto the next start
      {2.0f, 3, {0, 75, 0, 75, 0, 75, 0}},
  };
  for (const auto& f : frames) {
    rig.animator->Update(f.dt);
    EXPECT_EQ(counter->steps, f.steps) << rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_EQ(counter->tags, f.tags) << rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  }
  EXPECT_EQ(cap.Count(LogLevel::Error), 0) << "the bystander has no Step and is skipped quietly";
}

TEST(AnimatorEventTest, AnEventNobodyReceivesIsLoggedOnce) {
  RegisterEventTypes();
  World world;
  Rig rig;
  rig.root->AddComponent<Bystander>();
  auto clip = HoldClip("Shout", "Bone", Vector3::zero);
  clip->events.push_back({0.5f, "Shout", EventArgKind::None, {}, 0, 0});
  rig.animator->SetRuntimeAnimatorController(
      Controller(R"({ "layers": [ { "name": "Base", "states": [ { "name": "S", "clip": "Shout" } ] } ] })", {{"Shout", clip}}));
  LogCapture cap;
  // The 3 s of playback pass the event at 0.5 in three loops, yet a single error is expected, so a
  // missing receiver cannot fill the log.
  for (int i = 0; i < 30; ++i) rig.animator->Update(0.1f);
  EXPECT_EQ(cap.Count(LogLevel::Error, "animation event 'Shout' of clip 'Shout' on Rig has no receiver"), 1);
}

// ------------------------------------------------------------------------------------------------------------
// State behaviours.

std::vector<std::string>& Journal() {
  // One list shared by all recorders, because they are created from their registered name and the
  // test holds no pointer to them.
  static std::vector<std::string> lines;
  return lines;
}

// Writes one line for each callback, with its kind, the state and the layer, so the order can be
// compared as plain text.
class Recorder : public StateBehaviour {
 public:
  void OnStateEnter(Animator*, const AnimatorStateInfo& info, int layer) override { Write("enter", info, layer); }
  void OnStateUpdate(Animator*, const AnimatorStateInfo& info, int layer) override { Write("update", info, layer); }
  void OnStateExit(Animator*, const AnimatorStateInfo& info, int layer) override { Write("exit", info, layer); }

 private:
  static void Write(const char* what, const AnimatorStateInfo& info, int layer) {
    // Any state other than A is written as B, which is enough for the two states of the test
    // below.
    Journal().push_back(fmt::format("{} {} {}", what, info.IsName("A") ? "A" : "B", layer));
  }
};

TEST(StateBehaviourTest, EnterUpdateExitOrderAcrossATransition) {
  // The name must be known before the controller is set, because its states ask for the behaviour
  // by that name.
  StateBehaviours::Register<Recorder>("AnimTestRecorder");
  World world;
  Rig rig;
  Animator* a = rig.animator;
  LogCapture cap;
  a->SetRuntimeAnimatorController(Controller(R"({
    "parameters": [ { "name": "Go", "type": "Trigger" } ],
    "layers": [ { "name": "Base", "states": [ { "name": "A", "clip": "A", "behaviours": [ "AnimTestRecorder" ] },
                                              { "name": "B", "clip": "A", "behaviours": [ "AnimTestRecorder", "AnimTestMissing" ] } ],
      "transitions": [ { "from": "A", "to": "B", "duration": 0.05, "conditions": [ { "parameter": "Go" } ] } ] } ] })",
                                             {{"A", HoldClip("A", "Bone", Vector3::zero)}}));
  // The list outlives a single test run, so old lines are dropped before the first update.
  Journal().clear();
  a->Update(0.1f);
  a->SetTrigger("Go");
  a->Update(0.1f);  // the transition starts: B enters, both update
  a->Update(0.1f);  // it ends: A exits
  a->Update(0.1f);
  // The second update shows both states running while they overlap, with B entering before either
  // updates. In the third, A exits before B updates and gets no update of its own.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"enter A 0", "update A 0", "enter B 0", "update A 0", "update B 0", "exit A 0",
                                                 "update B 0", "update B 0"}));
  // An unknown name costs one warning and is left out, while the recorder on the same state still
  // works.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "unknown state behaviour 'AnimTestMissing'"), 1);
}

// ------------------------------------------------------------------------------------------------------------
// Target matching: "RightHand" rises 1 m in its 1 s once clip; the root moves so the hand lands on the target.

TEST(AnimatorMatchTargetTest, TheBodyPartReachesTheTargetAtTheTargetTime) {
  // Built by hand instead of with Rig, because this test needs a bone named "RightHand" under the
  // root.
  World world;
  GameObject* root = GameObject::Create("Climber");
  Transform* hand = GameObject::Create("RightHand", root->transform())->transform();
  auto* a = root->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(Controller(R"({ "layers": [ { "name": "Base", "states": [ { "name": "Climb", "clip": "Reach" } ] } ] })",
                                             {{"Reach", PositionClip("Reach", "RightHand", {{0, {0.3f, 1, 0}}, {1, {0.3f, 2, 0.5f}}},
                                                                     WrapMode::Once)}}));
  const Vector3 target(5, 2.5f, 3);
  constexpr float kStep = 0.0625f;  // start time 0.25 at frame 4, target time 0.75 at frame 12
  // One step is taken first, so the state is already playing when the match is requested; this is
  // frame 1, and the loop goes on from 2.
  a->Update(kStep);
  // The mask asks for full position and no rotation. The window is a fraction of the clip, and
  // since the clip lasts 1 s it reads as seconds here.
  a->MatchTarget(target, Quaternion::identity, AvatarTarget::RightHand, MatchTargetWeightMask(Vector3::one, 0), 0.25f, 0.75f);
  EXPECT_TRUE(a->isMatchingTarget());
  float previousGap = Vector3::Distance(hand->position(), target);
  for (int frame = 2; frame <= 12; ++frame) {
    a->Update(kStep);
    const float gap = Vector3::Distance(hand->position(), target);
    // Before frame 4 the root must not move, and after it every frame must bring the hand closer.
    // Frame 4 falls exactly on the start time, so neither rule is applied to it.
    if (frame < 4) {
      EXPECT_EQ(root->transform()->position(), Vector3::zero) << "before the start time";
    } else if (frame > 4) {
      EXPECT_LT(gap, previousGap) << frame;
    }
    previousGap = gap;
  }
  // The hand's own rise goes on during the match, so the root has to cover only what remains
  // between hand and target.
  EXPECT_NEAR(Vector3::Distance(hand->position(), target), 0, 1e-4f);
  EXPECT_FALSE(a->isMatchingTarget());
  const Vector3 settled = root->transform()->position();
  // One step beyond the window, where the clip still plays but the root has to stay put.
  a->Update(kStep);
  EXPECT_EQ(root->transform()->position(), settled) << "no pull after the target time";
}

TEST(AnimatorMatchTargetTest, InterruptCanCompleteTheMatchAtOnce) {
  World world;
  Rig rig;
  rig.animator->SetRuntimeAnimatorController(Walker());
  rig.animator->Update(0.1f);
  const Quaternion facing = Quaternion::Euler(0, 45, 0);
  // The playhead is at 0.1 and the window opens at 0.5, so the match has not begun to pull. The
  // mask takes x, z and the full rotation, but leaves y out.
  rig.animator->MatchTarget({2, 0, 2}, facing, AvatarTarget::Root, MatchTargetWeightMask(Vector3(1, 0, 1), 1), 0.5f, 0.9f);
  // Passing true jumps straight to the target. Root motion is not switched on here, so the new
  // position and facing can come only from this call.
  rig.animator->InterruptMatchTarget(true);
  EXPECT_FALSE(rig.animator->isMatchingTarget());
  EXPECT_EQ(rig.root->transform()->position(), Vector3(2, 0, 2));
  EXPECT_EQ(rig.root->transform()->rotation(), facing);
}

}  // namespace
}  // namespace engine
