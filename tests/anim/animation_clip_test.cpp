/*
 * Checks animation clips on their own, without an animator: sampling keys, wrapping time, adding
 * up root travel, and reading and writing JSON. The first tests call the sampling functions with
 * small key lists whose results can be worked out by hand. The JSON tests then go both ways, from
 * a full clip to text and back, and from broken files on disk to a null result with a logged
 * reason. The file test swaps the global content root and must put it back for later tests.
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

TEST(AnimationClipTest, SamplesBetweenKeysAndHoldsOutside) {
  // Time 0.25 is a quarter of the way to x 2, giving 0.5. Time 1.25 is half way through the
  // shorter second span, giving y 2. Times before the first key or after the last take that key's
  // value.
  const std::vector<VectorKey> keys{{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}, {1.5f, {2, 4, 0}}};
  const struct {
    float time;
    Vector3 expected;
  } cases[] = {
      {-1.0f, {0, 0, 0}}, {0.0f, {0, 0, 0}}, {0.25f, {0.5f, 0, 0}}, {1.0f, {2, 0, 0}},
      {1.25f, {2, 2, 0}}, {1.5f, {2, 4, 0}}, {9.0f, {2, 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    // The fallback of all ones matches none of the expected values, so returning it by mistake
    // would fail every row.
    const Vector3 v = AnimationClip::SampleVector(keys, c.time, Vector3::one);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
  }
  EXPECT_EQ(AnimationClip::SampleVector({}, 0.5f, Vector3::one), Vector3::one) << "no keys keeps the fallback";

  // Rotations take the short arc even when a key is stored with the opposite sign.
  const Quaternion a = Quaternion::AngleAxis(10, Vector3::up), b = Quaternion::AngleAxis(50, Vector3::up);
  // A quaternion and its negation are the same rotation, but blending their raw numbers would take
  // the long way round. Half way between 10 and 50 degrees must still be 30.
  const std::vector<RotationKey> rot{{0, a}, {1, Quaternion(-b.x, -b.y, -b.z, -b.w)}};
  EXPECT_NEAR(Quaternion::Angle(AnimationClip::SampleRotation(rot, 0.5f, Quaternion::identity),
                                Quaternion::AngleAxis(30, Vector3::up)),
              0.0f, 0.05f);
}

// Looping wraps into the 2 s length: 5.0 leaves 1.0 after two full passes, and -0.5 counts back
// from the end to 1.5. A once clip is clamped to the range 0 to 2 instead.
TEST(AnimationClipTest, WrapTimeLoopsOrClamps) {
  AnimationClip clip;
  clip.length = 2;
  const struct {
    WrapMode wrap;
    float time, expected;
  } cases[] = {
      {WrapMode::Loop, 0.5f, 0.5f}, {WrapMode::Loop, 2.5f, 0.5f}, {WrapMode::Loop, 5.0f, 1.0f}, {WrapMode::Loop, -0.5f, 1.5f},
      {WrapMode::Once, 0.5f, 0.5f}, {WrapMode::Once, 2.5f, 2.0f}, {WrapMode::Once, -1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    clip.wrapMode = c.wrap;
    EXPECT_NEAR(clip.WrapTime(c.time), c.expected, 1e-5f) << c.time << (c.wrap == WrapMode::Loop ? " loop" : " once");
  }
}

TEST(AnimationClipTest, RootTravelAddsUpOverLoopsAndStopsForOnce) {
  auto clip = test::PositionClip("Walk", "Hips", {{0, {0, 1, 0}}, {1, {0.2f, 1.1f, 1.4f}}});
  clip->rootMotionBone = "Hips";
  EXPECT_EQ(clip->RootPositionAt(0.5f), Vector3(0.1f, 0, 0.7f)) << "height stays on the bone";
  // Two whole loops give 0.4 and 2.8, and the half loop adds 0.1 and 0.7, making 0.5 along x and
  // 3.5 along z.
  EXPECT_EQ(clip->RootPositionAt(2.5f), Vector3(0.5f, 0, 3.5f));
  clip->wrapMode = WrapMode::Once;
  // The same time on a once clip stops at the travel of a single pass.
  EXPECT_EQ(clip->RootPositionAt(2.5f), Vector3(0.2f, 0, 1.4f));
}

TEST(AnimationClipTest, JsonTextRoundTrips) {
  AnimationClip clip;
  // The quotation marks inside the name make sure that text is escaped on writing and restored on
  // reading.
  clip.name = "Swing \"big\"";
  clip.length = 1.25f;
  clip.wrapMode = WrapMode::Once;
  clip.rootMotionBone = "Humanoid/Hips";
  clip.curves.push_back({"Humanoid/Hips", {{0, {0, 1, 0}}, {1.25f, {0, 1, 2}}}, {{0.5f, Quaternion::AngleAxis(30, Vector3::right)}},
                         {{0, {1, 2, 1}}}});
  clip.events.push_back({0.5f, "Hit", EventArgKind::Int, {}, 7, 0});
  clip.events.push_back({0.75f, "Say", EventArgKind::String, "hey", 0, 0});

  std::string why;
  auto back = AnimationClip::FromJsonText(clip.ToJsonText(), why);
  // Must be an ASSERT, since the lines below dereference the result; the reader's own reason is
  // printed on failure.
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->name, clip.name);
  EXPECT_FLOAT_EQ(back->length, 1.25f);
  EXPECT_FALSE(back->isLooping());
  EXPECT_EQ(back->rootMotionBone, clip.rootMotionBone);
  ASSERT_EQ(back->curves.size(), 1u);
  EXPECT_EQ(back->curves[0].position[1].value, Vector3(0, 1, 2));
  EXPECT_EQ(back->curves[0].rotation[0].value, clip.curves[0].rotation[0].value);
  EXPECT_EQ(back->curves[0].scale[0].value, Vector3(1, 2, 1));
  ASSERT_EQ(back->events.size(), 2u);
  EXPECT_EQ(back->events[0].argKind, EventArgKind::Int);
  EXPECT_EQ(back->events[0].intParameter, 7);
  EXPECT_EQ(back->events[1].stringParameter, "hey");
  // Comparing the two texts also covers written values that have no check of their own above, such
  // as event times.
  EXPECT_EQ(back->ToJsonText(), clip.ToJsonText());
}

TEST(AnimationClipTest, MalformedFilesLogTheFileAndLoadNothing) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Animations");
  // Each row gives a file name, its content and a piece of the expected message. 1e39 is valid
  // JSON but too large for a float, so it is reported with its path in the file. 1e400 does not
  // even fit a double, so the parser itself rejects the text.
  const struct {
    std::string name, text, why;
  } cases[] = {
      {"NotJson", "{ \"name\": ", "not valid JSON"},
      {"WrongType", R"({ "type": "AnimatorController" })", "not an AnimationClip"},
      {"BadWrap", R"({ "wrapMode": "PingPong" })", "PingPong"},
      {"ShortKey", R"({ "curves": [ { "path": "A", "position": [[0, 1, 2]] } ] })", "4 numbers"},
      {"Unsorted", R"({ "curves": [ { "path": "A", "position": [[1, 0, 0, 0], [0, 0, 0, 0]] } ] })", "sorted"},
      {"EventWithoutName", R"({ "events": [ { "time": 1 } ] })", "functionName"},
      // Numbers out of range, wrong types and deep nesting are the file's error, not a crash.
      {"HugeEventInt", R"({ "events": [ { "time": 0, "functionName": "Hit", "int": 1e300 } ] })",
       "events[0].int: 1e+300 is out of range for an int"},
      {"HugeKey", R"({ "curves": [ { "path": "A", "position": [[0, 1e39, 0, 0]] } ] })",
       "curves[0].position[0]: 1e+39 is out of range for a float"},
      {"OverflowingLength", R"({ "length": 1e400 })", "not valid JSON"},
      {"TextLength", R"({ "length": "long" })", "length: expected a number, got string"},
      {"CurvesNotAList", R"({ "curves": { "path": "A" } })", "curves: expected a list, got object"},
      {"DeepNesting", "{ \"curves\": " + std::string(300, '[') + std::string(300, ']') + " }", "nested deeper than 256"},
  };
  for (const auto& c : cases) std::ofstream(dir.Path() / "Animations" / (c.name + ".clip.json")) << c.text;

  const std::string oldRoot = Content::Root();
  Content::SetRoot(dir.Path().string());
  RegisterAnimTypes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each row keeps the counts separate. Exactly one error may name the file
    // and exactly one may hold the reason, so a duplicate report fails as well.
    LogCapture cap;
    EXPECT_EQ(Resources::Load<AnimationClip>("Animations/" + c.name), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.name + ".clip.json"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1);
  }
  // The loop uses only EXPECT checks, so a failing row still reaches this line and the root is
  // restored.
  Content::SetRoot(oldRoot);
}

}  // namespace
}  // namespace engine
