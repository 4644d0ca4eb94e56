/*
 * Checks the clip generator tool and the humanoid animation content it writes, from raw files up
 * to a running state machine. The first two tests run the tool through the shell and judge it by
 * exit status, error text and output files. The fixture tests load the committed model and
 * controller, then either jump to a state at a fixed time and read bone positions, or set
 * parameters and step frames to watch transitions and root motion. In these positions +y is up and
 * +z is ahead of the character.
 */
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/json/json.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/gltf_model.h"
#include "engine/render/model_instance.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Idle stands for Idle.clip.json. These are clip names, not state names: the pose test plays a
// state GetHit1, which no clip here is called. A new clip goes unchecked until it is added.
const char* kClipNames[] = {"Idle",        "Walk",       "Run",          "TurnLeft",      "TurnRight",  "AttackHand",
                            "AttackSteelArms", "AttackFireArms", "AttackPistol", "AttackStaff", "AttackBow",  "GetHitFront",
                            "GetHitSide",  "DeathBack",  "DeathFront",   "DeathLeft",     "DeathRight", "DeathKnees",
                            "DeathSpin",   "DeathThrown", "DeathCrumple", "Revive",       "Eat",        "GetUpBack",
                            "GetUpFront",  "StepUp",      "Vault",        "ClimbUp",      "StandToFreeHang"};

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string, not an
// error, so callers must rule that out themselves.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ModelFile() { return (fs::path(SANDBOX_CONTENT_DIR) / "Models" / "Humanoid.gltf").string(); }

// The tool runs twice into separate folders. Comparing the runs catches output that varies between
// them; comparing with the content catches clips left behind by a change to the tool or model.
TEST(ClipGenTest, OutputIsDeterministicAndMatchesTheCommittedClips) {
  test::TempDir dir;
  for (const char* run : {"a", "b"}) {
    const std::string cmd = std::string("\"") + CLIP_GEN_PATH + "\" \"" + ModelFile() + "\" \"" + (dir.Path() / run).string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  std::vector<std::string> files{"Humanoid.controller.json"};
  for (const char* name : kClipNames) files.push_back(std::string(name) + ".clip.json");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string a = ReadFile(dir.Path() / "a" / file);
    // A missing file reads as an empty string, and empty strings are equal, so without this floor
    // the comparisons below would pass on files never written.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == ReadFile(dir.Path() / "b" / file)) << "two runs differ";
    EXPECT_TRUE(a == ReadFile(fs::path(SANDBOX_CONTENT_DIR) / "Animations" / file))
        << "content/Animations/" << file << " is stale: rerun clip_gen";
  }
}

TEST(ClipGenTest, RefusesAModelWhoseNodesFormALoop) {
  // The humanoid with the root made a child of the hips, its own child.
  Json model;
  std::string why;
  ASSERT_TRUE(ParseJson(ReadFile(ModelFile()), model, why)) << why;
  // The edit below goes by index, so this stops the test if node 1 is no longer the hips.
  ASSERT_EQ(model["nodes"][1]["name"], "Hips");
  model["nodes"][1]["children"].push_back(0);
  test::TempDir dir;
  const fs::path file = dir.Path() / "Looped.gltf";
  // The stream is a temporary, flushed and closed at the end of this statement, so the whole file
  // is on disk before the tool opens it.
  std::ofstream(file, std::ios::binary) << model.dump();
  const fs::path log = dir.Path() / "log.txt";
  const std::string cmd = std::string("\"") + CLIP_GEN_PATH + "\" \"" + file.string() + "\" \"" + (dir.Path() / "out").string() +
                          "\" 2> \"" + log.string() + "\"";
  const int status = std::system(cmd.c_str());
  // system() returns a wait status, which must be split before the exit code can be read. Some
  // shells report a child killed by a signal as an exit code, such as 139 for signal 11; the check
  // for exactly 1 rejects that too.
  ASSERT_TRUE(WIFEXITED(status)) << "the tool crashed";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find(file.string()), std::string::npos) << text;
  EXPECT_NE(text.find("is its own ancestor"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir.Path() / "out" / "Idle.clip.json"));
}

/// The humanoid model under a "Character" object that carries the animator and the shipped controller.
class HumanoidFixture : public testing::Test {
 public:
  // The content root is set first because the controller is loaded by a path relative to it. A
  // failed ASSERT only leaves this function, but googletest then skips the test body, so tests can
  // use the pointers unchecked.
  void SetUp() override {
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    RegisterAnimTypes();
    model_ = LoadGltfModel(ModelFile());
    ASSERT_TRUE(model_);
    character_ = GameObject::Create("Character");
    InstantiateModel(*model_, character_->transform());
    animator_ = character_->AddComponent<Animator>();
    controller_ = Resources::Load<AnimatorController>("Animations/Humanoid");
    ASSERT_TRUE(controller_);
    animator_->SetRuntimeAnimatorController(controller_);
  }

  Transform* Bone(HumanoidBone b) const { return animator_->GetBoneTransform(b); }
  Vector3 At(HumanoidBone b) const { return Bone(b)->position(); }
  bool InState(const char* name, int layer = 0) const { return animator_->GetCurrentAnimatorStateInfo(layer).IsName(name); }
  // Steps whole frames until the summed time reaches the request, so it can overshoot by part of a
  // frame. Run(1.0f / 60) gives exactly one frame, and zero gives none.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) world_.RunFrame(1.0f / 60);
  }
  // Only sets parameters; callers follow with Run to let the state machine act on them. Leaving
  // out the action writes 0, so a value from an earlier command doesn't linger.
  void Send(int number, int action = 0) {
    animator_->SetInteger("TriggerNumber", number);
    animator_->SetInteger("Action", action);
    animator_->SetTrigger("Trigger");
  }
  /// Shows a state (on the layer that has it) at a normalised time, the other layer at rest.
  void Pose(const std::string& state, float normalizedTime) {
    // Both layers go to rest before the wanted state is played, so it replaces the rest state on
    // its own layer and leaves the other alone.
    animator_->Play("Locomotion", 0);
    animator_->Play("Empty", 1);
    animator_->Play(state, -1, normalizedTime);
    // A zero step writes the pose to the bones without moving time on, so positions can be read at
    // once.
    animator_->Update(0);
  }

  World world_;
  std::optional<ModelData> model_;
  GameObject* character_ = nullptr;
  Animator* animator_ = nullptr;
  std::shared_ptr<AnimatorController> controller_;
};

TEST_F(HumanoidFixture, BoneMapFindsEveryHumanoidBoneByName) {
  EXPECT_TRUE(animator_->isHuman());
  for (int i = 0; i < static_cast<int>(HumanoidBone::LastBone); ++i) {
    const auto bone = static_cast<HumanoidBone>(i);
    Transform* t = Bone(bone);
    ASSERT_NE(t, nullptr) << HumanBoneName(bone);
    EXPECT_EQ(t->gameObject()->name(), HumanBoneName(bone));
    EXPECT_TRUE(t->IsChildOf(character_->transform()));
  }
  EXPECT_EQ(Bone(HumanoidBone::LeftHand)->parent(), Bone(HumanoidBone::LeftLowerArm));
  EXPECT_EQ(animator_->bodyPosition(), Bone(HumanoidBone::Hips)->position());

  // Without humanoid bones, a bone lookup gives null and bodyPosition falls back from the hips to
  // the object's own position.
  GameObject* plain = GameObject::Create("Crate");
  plain->transform()->SetPosition({1, 2, 3});
  auto* other = plain->AddComponent<Animator>();
  EXPECT_FALSE(other->isHuman());
  EXPECT_EQ(other->GetBoneTransform(HumanoidBone::Head), nullptr);
  EXPECT_EQ(other->bodyPosition(), Vector3(1, 2, 3));
}

TEST_F(HumanoidFixture, ContentMadeAnimatorLoadsItsControllerOnAwake) {
  const TypeInfo* type = TypeRegistry::Find("Animator");
  ASSERT_NE(type, nullptr);
  std::unique_ptr<Component> made = type->CreateComponent();
  JsonReadContext ctx;
  // The JSON is read before the component is attached, so the controller reference is already in
  // place when Awake runs.
  ASSERT_TRUE(type->ReadJson(type->FromComponent(made.get()),
                             Json::parse(R"({ "runtimeAnimatorController": "@Animations/Humanoid", "applyRootMotion": true })"), ctx))
      << ctx.Message();
  GameObject* npc = GameObject::Create("Npc");
  auto* a = static_cast<Animator*>(npc->AttachComponent(std::move(made), type->callbackMask()));
  EXPECT_EQ(a->runtimeAnimatorController(), controller_) << "the cached asset";
  EXPECT_TRUE(a->applyRootMotion());
  EXPECT_EQ(a->parameterCount(), 7);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Empty"));
}

// Each generated clip, sampled on the real skeleton, puts the body where its name says.
TEST_F(HumanoidFixture, GeneratedClipsPoseTheBodyAsNamed) {
  using B = HumanoidBone;
  using F = const HumanoidFixture&;
  // Times are fractions of the clip, so 0.15f / 0.9f is about 0.17 of the way through. Checks
  // between two bones hold wherever the character is, but plain limits such as z above 0.45 are
  // world positions and count on it not having moved.
  const struct {
    const char* state;
    float forward, normalizedTime;
    std::function<void(F)> check;
  } cases[] = {
      {"Locomotion", 1, 0.25f, [](F f) { EXPECT_GT(f.At(B::LeftFoot).z, f.At(B::RightFoot).z + 0.2f); }},
      {"Locomotion", 1, 0.75f,
       [](F f) {
         EXPECT_GT(f.At(B::RightFoot).z, f.At(B::LeftFoot).z + 0.2f);
         EXPECT_GT(f.At(B::LeftHand).z, f.At(B::RightHand).z) << "arms swing against the legs";
       }},
      {"Locomotion", 0, 0.5f,
       [](F f) {
         EXPECT_LT(f.At(B::LeftHand).y, 1.1f) << "arms hang down in idle";
         EXPECT_GT(f.At(B::Head).y, 1.5f);
       }},
      {"AttackHand", 0, 0.15f / 0.9f, [](F f) { EXPECT_GT(f.At(B::RightHand).z, 0.45f) << "right jab"; }},
      {"AttackHand", 0, 0.5f / 0.9f, [](F f) { EXPECT_GT(f.At(B::LeftHand).z, 0.45f) << "left cross"; }},
      {"AttackSteelArms", 0, 0.35f, [](F f) { EXPECT_GT(f.At(B::RightHand).y, f.At(B::Head).y) << "raised"; }},
      {"AttackSteelArms", 0, 0.5f, [](F f) { EXPECT_GT(f.At(B::RightHand).z, 0.4f) << "the swing passes in front"; }},
      {"AttackFireArms", 0, 0.5f,
       [](F f) {
         for (B hand : {B::LeftHand, B::RightHand}) {
           EXPECT_GT(f.At(hand).z, 0.4f) << "both arms forward";
           EXPECT_GT(f.At(hand).y, 1.2f);
         }
       }},
      {"AttackPistol", 0, 0.5f,
       [](F f) {
         EXPECT_GT(f.At(B::RightHand).z, 0.5f);
         EXPECT_LT(f.At(B::LeftHand).z, 0.2f) << "one hand only";
       }},
      {"AttackStaff", 0, 0.4f, [](F f) { EXPECT_GT(f.At(B::RightHand).y, f.At(B::Head).y + 0.2f) << "staff lifted"; }},
      {"AttackBow", 0, 0.55f / 1.2f,
       [](F f) {
         EXPECT_GT(f.At(B::LeftHand).z, 0.3f) << "bow arm out";
         EXPECT_LT(f.At(B::RightHand).z, f.At(B::LeftHand).z - 0.4f) << "string hand drawn back";
       }},
      {"GetHit1", 0, 0.2f, [](F f) { EXPECT_LT(f.At(B::Head).z, f.At(B::Hips).z - 0.05f); }},
      {"GetHit2", 0, 0.2f, [](F f) { EXPECT_GT(std::abs(f.At(B::Head).x - f.At(B::Hips).x), 0.05f); }},
      {"Revive", 0, 0.0f, [](F f) { EXPECT_LT(f.At(B::Head).y, 0.4f); }},
      {"Revive", 0, 1.0f, [](F f) { EXPECT_GT(f.At(B::Head).y, 1.5f); }},
      {"Eat", 0, 0.5f,
       [](F f) {
         EXPECT_LT(Vector3::Distance(f.At(B::RightHand), f.At(B::Head)), 0.3f) << "hand at the mouth";
         EXPECT_LT(f.At(B::LeftHand).y, 1.1f);
       }},
      {"GetUpBack", 0, 0.0f, [](F f) { EXPECT_LT(f.At(B::Head).y, 0.4f); }},
      {"GetUpBack", 0, 1.0f, [](F f) { EXPECT_GT(f.At(B::Head).y, 1.5f); }},
      {"GetUpFront", 0, 0.0f,
       [](F f) {
         EXPECT_LT(f.At(B::Head).y, 0.4f);
         EXPECT_GT(f.At(B::Head).z, f.At(B::Hips).z + 0.3f) << "lying face down";
       }},
      {"GetUpFront", 0, 1.0f, [](F f) { EXPECT_GT(f.At(B::Head).y, 1.5f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " at " << c.normalizedTime);
    animator_->SetFloat("Forward", c.forward);
    Pose(c.state, c.normalizedTime);
    c.check(*this);
  }
}

// Every attack moves the right hand, and only on the upper body: the legs keep the base layer's walk.
TEST_F(HumanoidFixture, AttacksMoveTheArmsAndLeaveTheLegs) {
  for (const char* attack : {"AttackHand", "AttackSteelArms", "AttackFireArms", "AttackPistol", "AttackStaff", "AttackBow"}) {
    SCOPED_TRACE(attack);
    float low = 1e9f, high = -1e9f;
    for (float t = 0; t <= 1.0f; t += 0.05f) {
      animator_->SetFloat("Forward", 1);
      // The walk is posed afresh for each sample with the upper layer at rest, which gives the
      // foot position to compare with. The attack then plays on layer 1 alone, so a foot that
      // shifts means it reaches the legs.
      Pose("Locomotion", 0.25f);
      const Vector3 walkingFoot = At(HumanoidBone::LeftFoot);
      animator_->Play(attack, 1, t);
      animator_->Update(0);
      EXPECT_LT(Vector3::Distance(At(HumanoidBone::LeftFoot), walkingFoot), 1e-4f) << "legs keep walking";
      low = std::min(low, At(HumanoidBone::RightHand).y);
      high = std::max(high, At(HumanoidBone::RightHand).y);
    }
    EXPECT_GT(high - low, 0.25f) << "the right hand's height changes";
  }
}

// The eight deaths all end on the ground, each in its own place and way.
TEST_F(HumanoidFixture, DeathsEndOnTheGroundInDifferentWays) {
  using B = HumanoidBone;
  std::vector<std::vector<Vector3>> ends;
  for (int a = 0; a < 8; ++a) {
    const std::string state = a == 0 ? "Dead" : "Death" + std::to_string(a);
    SCOPED_TRACE(state);
    Pose(state, 1.0f);
    EXPECT_LT(At(B::Hips).y, 0.35f) << "hips near the ground";
    EXPECT_LT(At(B::Head).y, 0.45f);
    EXPECT_GT(Vector3::Distance(At(B::Head), At(B::Hips)), 0.3f);
    ends.push_back({At(B::Head), At(B::Hips), At(B::LeftHand), At(B::RightHand), At(B::LeftFoot), At(B::RightFoot)});
  }
  // Compares each pair once, 28 for eight deaths. The limit of 0.5 is on a sum over six points, so
  // an average shift of about 0.08 per point is enough.
  for (size_t i = 0; i < ends.size(); ++i)
    for (size_t j = i + 1; j < ends.size(); ++j) {
      float apart = 0;
      for (size_t k = 0; k < ends[i].size(); ++k) apart += Vector3::Distance(ends[i][k], ends[j][k]);
      EXPECT_GT(apart, 0.5f) << "deaths " << i << " and " << j << " end alike";
    }
  Pose("Dead", 1.0f);
  EXPECT_LT(At(B::Head).z, At(B::Hips).z - 0.3f) << "death 0 falls backwards";
  Pose("Death1", 1.0f);
  EXPECT_GT(At(B::Head).z, At(B::Hips).z + 0.3f) << "death 1 falls forwards";
  Pose("Death2", 1.0f);
  const float left = At(B::Head).x - At(B::Hips).x;
  Pose("Death3", 1.0f);
  const float right = At(B::Head).x - At(B::Hips).x;
  EXPECT_GT(std::abs(left), 0.3f);
  // Offsets of opposite sign give a negative product, such as -0.5 * 0.5 = -0.25. Which death
  // falls to which side is left open.
  EXPECT_LT(left * right, 0) << "deaths 2 and 3 fall to opposite sides";
}

TEST_F(HumanoidFixture, LocomotionBlendsOnForwardAndTurn) {
  animator_->SetApplyRootMotion(true);
  animator_->SetFloat("Forward", 1);
  Run(1.0f);
  const auto clips = animator_->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name, "Walk");
  EXPECT_NEAR(character_->transform()->position().z, 1.4f, 0.05f) << "walks forward by root motion";
  EXPECT_NEAR(character_->transform()->position().x, 0.0f, 1e-3f);

  const struct {
    float turn, yaw;
  } turns[] = {{1, 90}, {-1, -90}};
  for (const auto& c : turns) {
    SCOPED_TRACE(c.turn);
    // Facing is reset so that each yaw is what one second of turning adds; otherwise the second
    // turn would start near 90 and end near 0. The margin of 8 accepts 82 to 98 degrees.
    character_->transform()->SetRotation(Quaternion::identity);
    animator_->SetFloat("Forward", 0);
    animator_->SetFloat("Turn", c.turn);
    Run(1.0f);
    EXPECT_NEAR(YawOf(character_->transform()->rotation()), c.yaw, 8) << "turns on the spot";
  }
}

// The protocol the NPC driver speaks: "Trigger" fires what "TriggerNumber", "Action" and "Weapon" pick.
TEST_F(HumanoidFixture, ControllerFollowsTheParameterProtocol) {
  const struct {
    int weapon;
    const char* attack;
  } weapons[] = {{0, "AttackHand"}, {3, "AttackFireArms"}, {4, "AttackPistol"}, {5, "AttackSteelArms"}, {6, "AttackBow"}};
  for (const auto& w : weapons) {
    SCOPED_TRACE(w.attack);
    animator_->SetInteger("Weapon", w.weapon);
    Send(4);
    Run(0.1f);
    EXPECT_TRUE(InState(w.attack, 1));
    EXPECT_TRUE(InState("Locomotion")) << "the base layer goes on";
    // Taking the transition uses up the trigger, so one Send gives one attack.
    EXPECT_FALSE(animator_->GetBool("Trigger"));
    Run(1.3f);
    EXPECT_TRUE(InState("Empty", 1)) << "back to rest after the swing";
  }

  // A weapon change cuts the swing and takes the trigger even at rest.
  Send(4);
  Run(0.1f);
  Send(25, 7);
  Run(1.0f / 60);
  EXPECT_TRUE(InState("Empty", 1));
  Send(25);
  Run(1.0f / 60);
  EXPECT_FALSE(animator_->GetBool("Trigger"));

  for (int a : {1, 2}) {
    Send(12, a);
    Run(0.1f);
    EXPECT_TRUE(InState(("GetHit" + std::to_string(a)).c_str()));
    Run(0.8f);
    EXPECT_TRUE(InState("Locomotion"));
  }

  Send(120);
  Run(0.3f);
  EXPECT_TRUE(InState("Eat"));
  Run(2.2f);
  EXPECT_TRUE(InState("Locomotion"));

  for (int a = 0; a < 8; ++a) {
    const std::string death = a == 0 ? "Dead" : "Death" + std::to_string(a);
    SCOPED_TRACE(death);
    animator_->SetInteger("Weapon", 0);
    Send(4);
    Run(0.1f);
    Send(20, a);
    // Hits are back in Locomotion within 0.9 s and eating within 2.5 s, so a death that timed out
    // in a similar way would show up here.
    Run(3.0f);
    EXPECT_TRUE(InState(death.c_str())) << "death has no way out by time";
    EXPECT_TRUE(InState("Empty", 1)) << "a death drops the swing";
    Send(21);
    Run(0.3f);
    EXPECT_TRUE(InState("Revive"));
    Run(1.8f);
    EXPECT_TRUE(InState("Locomotion"));
  }
}

// Clips and controllers share a folder and the final .json, so the requested type has to pick the
// right files, and names must come out bare: Idle, not Idle.clip.
TEST_F(HumanoidFixture, LoadAllFindsClipsByTheirTwoPartExtension) {
  std::vector<std::string> names;
  for (const auto& clip : Resources::LoadAll<AnimationClip>("Animations")) names.push_back(clip->name);
  // Other bodies keep their clips in the same folder; every humanoid clip must be among them.
  for (const char* expected : kClipNames)
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  std::vector<std::string> controllers;
  for (const auto& c : Resources::LoadAll<AnimatorController>("Animations")) controllers.push_back(c->name);
  EXPECT_NE(std::find(controllers.begin(), controllers.end(), "Humanoid"), controllers.end());
}

}  // namespace
}  // namespace engine
