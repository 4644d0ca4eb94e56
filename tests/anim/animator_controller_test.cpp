/*
 * Checks the data side of animator controllers: how blend trees turn parameters into weights, and
 * how controller JSON becomes layers, states and transitions. The weight test builds its trees
 * directly, while the reading test passes JSON text and a clip map to a helper and inspects the
 * resolved indices. The last test writes files to a temporary folder and loads them through
 * Resources, so it also covers error logging. It changes the global content root and restores it
 * at the end.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "tests/support/anim_test_util.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// On the line, 2.45 lies half way between the thresholds 1.4 and 3.5, so those two children share
// the weight equally. Values outside the range give everything to the nearest end. On the plane,
// the point (0.5, 0.5) is equally far from all three children, so each gets a third.
TEST(BlendTreeTest, WeightsFollowTheParameters) {
  BlendTree line;
  for (float t : {0.0f, 1.4f, 3.5f}) line.children.push_back({nullptr, {}, t, {}, 1});
  BlendTree plane;
  plane.twoD = true;
  for (Vector2 p : {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)}) plane.children.push_back({nullptr, {}, 0, p, 1});
  const struct {
    const BlendTree* tree;
    float x, y;
    std::vector<float> expected;
  } cases[] = {
      {&line, -1, 0, {1, 0, 0}},   {&line, 0, 0, {1, 0, 0}},        {&line, 0.7f, 0, {0.5f, 0.5f, 0}},
      {&line, 1.4f, 0, {0, 1, 0}}, {&line, 2.45f, 0, {0, 0.5f, 0.5f}}, {&line, 9, 0, {0, 0, 1}},
      {&plane, 1, 0, {0, 1, 0}},   {&plane, 0.5f, 0.5f, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const std::vector<float> w = c.tree->Weights(c.x, c.y);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(w.size(), c.expected.size());
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-5f) << i;
  }
}

TEST(AnimatorControllerTest, ReadsStatesTransitionsAndParameters) {
  // The document mixes fields that are set with fields left out, and refers to states, parameters
  // and clips by name. The checks below show what each name was resolved to.
  auto idle = test::HoldClip("Idle", "Bone", Vector3::zero);
  auto ctrl = test::Controller(R"({
    "parameters": [ { "name": "Speed", "type": "Float", "default": 0.5 }, { "name": "Go", "type": "Trigger" },
                    { "name": "N", "type": "Int", "default": 3 } ],
    "layers": [ { "name": "Base", "defaultState": "Run", "states": [
        { "name": "Idle", "clip": "Idle", "tag": "Calm", "behaviours": [ "Nothing" ] },
        { "name": "Run", "speed": 2, "speedParameter": "Speed",
          "blendTree": { "parameter": "Speed", "children": [ { "clip": "Idle", "threshold": 1 }, { "clip": "Idle", "threshold": 0 } ] } } ],
      "transitions": [ { "from": "AnyState", "to": "Idle", "duration": 0.5, "fixedDuration": false,
                         "conditions": [ { "parameter": "N", "mode": "Greater", "threshold": 2 } ] } ] },
      { "name": "Upper", "weight": 0, "blending": "Additive", "mask": [ "Bone" ], "states": [ { "name": "Empty" } ] } ]
  })",
                               {{"Idle", idle}});
  ASSERT_TRUE(ctrl);
  ASSERT_EQ(ctrl->parameters.size(), 3u);
  EXPECT_FLOAT_EQ(ctrl->parameters[0].defaultFloat, 0.5f);
  EXPECT_EQ(ctrl->parameters[2].defaultInt, 3);
  const AnimatorControllerLayer& base = ctrl->layers[0];
  // "Run" is the second state, so its name becomes index 1. The speed parameter is stored as an
  // index in the same way, into the parameter list.
  EXPECT_EQ(base.defaultState, 1);
  EXPECT_EQ(base.states[0].clip, idle);
  EXPECT_EQ(base.states[1].speedParameter, 0);
  // The file lists threshold 1 before 0, so this passes only if the reader reorders the children.
  EXPECT_FLOAT_EQ(base.states[1].blendTree->children[0].threshold, 0) << "children sorted by threshold";
  ASSERT_EQ(base.transitions.size(), 1u);
  // AnyState is not a real state and is stored as -1, so code that uses this as an index has to
  // test for it first.
  EXPECT_EQ(base.transitions[0].from, -1);
  EXPECT_FALSE(base.transitions[0].hasFixedDuration);
  EXPECT_EQ(base.transitions[0].conditions[0].mode, AnimatorConditionMode::Greater);
  EXPECT_EQ(ctrl->layers[1].blendingMode, AnimatorLayerBlendingMode::Additive);
  EXPECT_EQ(ctrl->layers[1].mask, std::vector<std::string>{"Bone"});
  // The clip is used by the Idle state and by both blend tree children, yet it is listed once.
  EXPECT_EQ(ctrl->animationClips().size(), 1u);
}

TEST(AnimatorControllerTest, MalformedFilesLogTheFileAndLoadNothing) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Animations");
  // A valid layer list shared by the rows that test a bad parameter, so the parameter is the only
  // thing wrong in them.
  const char* layer = R"("layers": [ { "name": "L", "states": [ { "name": "A" } ] } ])";
  // The reason must appear in the logged error, often with the path of the faulty value. For
  // example 3e9 is above the int limit of 2,147,483,647 and is refused rather than cut down. A
  // transition with neither conditions nor an exit time is refused too.
  const struct {
    std::string name, text, why;
  } cases[] = {
      {"NotJson", "[ 1, ", "not valid JSON"},
      {"NoLayers", R"({ "layers": [] })", "at least one layer"},
      {"UnknownState", R"({ "layers": [ { "name": "L", "states": [ { "name": "A" } ], "defaultState": "B" } ] })", "no state 'B'"},
      {"UnknownParameter",
       std::string(R"({ "layers": [ { "name": "L", "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "A", )") +
           R"("conditions": [ { "parameter": "Ghost" } ] } ] } ] })",
       "unknown parameter 'Ghost'"},
      {"BadMode",
       std::string(R"({ "parameters": [ { "name": "P", "type": "Int" } ], "layers": [ { "name": "L", "states": [ { "name": "A" } ], )") +
           R"("transitions": [ { "from": "AnyState", "to": "A", "conditions": [ { "parameter": "P", "mode": "Around" } ] } ] } ] })",
       "Around"},
      {"BadParameterType", std::string(R"({ "parameters": [ { "name": "P", "type": "Vector" } ], )") + layer + "}", "Vector"},
      {"NeverLeaves", R"({ "layers": [ { "name": "L", "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "A" } ] } ] })",
       "neither conditions nor an exit time"},
      // Numbers out of range, wrong types and deep nesting are the file's error, not a crash.
      {"HugeIntDefault", std::string(R"({ "parameters": [ { "name": "P", "type": "Int", "default": 3e9 } ], )") + layer + "}",
       "parameters[0].default: 3000000000 is out of range for an int"},
      {"HugeWeight", R"({ "layers": [ { "name": "L", "weight": 1e300, "states": [ { "name": "A" } ] } ] })",
       "layers[0].weight: 1e+300 is out of range for a float"},
      {"TextSpeed", R"({ "layers": [ { "name": "L", "states": [ { "name": "A", "speed": "fast" } ] } ] })",
       "layers[0].states[0].speed: expected a number, got string"},
      {"NumberMask", R"({ "layers": [ { "name": "L", "mask": [3], "states": [ { "name": "A" } ] } ] })",
       "mask: expected a string, got number"},
      {"DeepNesting", "{ \"layers\": " + std::string(300, '[') + std::string(300, ']') + " }", "nested deeper than 256"},
  };
  for (const auto& c : cases) std::ofstream(dir.Path() / "Animations" / (c.name + ".controller.json")) << c.text;
  // Kept out of the table because this file must load: only the clip it names is absent.
  std::ofstream(dir.Path() / "Animations" / "MissingClip.controller.json")
      << R"({ "layers": [ { "name": "L", "states": [ { "name": "A", "clip": "Animations/Gone" } ] } ] })";

  const std::string oldRoot = Content::Root();
  Content::SetRoot(dir.Path().string());
  RegisterAnimTypes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Captured per row, so an error from one file cannot satisfy the count for the next.
    LogCapture cap;
    EXPECT_EQ(Resources::Load<AnimatorController>("Animations/" + c.name), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.name + ".controller.json"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1);
  }
  {
    // A clip that does not load is reported, and the state plays nothing.
    LogCapture cap;
    auto ctrl = Resources::Load<AnimatorController>("Animations/MissingClip");
    // Unlike the malformed files, this one yields a controller, which has to exist before its
    // first state can be read.
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(ctrl->layers[0].states[0].clip, nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, "MissingClip.controller.json: clip 'Animations/Gone'"), 1);
  }
  // Later tests in the same process read the global root, so it must not keep pointing into the
  // temporary folder.
  Content::SetRoot(oldRoot);
}

}  // namespace
}  // namespace engine
