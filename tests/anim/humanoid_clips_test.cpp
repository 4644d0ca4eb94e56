#include <sys/wait.h>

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

const char* kClipNames[] = {"Idle", "Walk", "Run", "Attack", "GetHit", "Death", "GetUpBack", "GetUpFront"};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ModelFile() { return (fs::path(SANDBOX_CONTENT_DIR) / "Models" / "Humanoid.gltf").string(); }

TEST(ClipGenTest, OutputIsDeterministicAndMatchesTheCommittedClips) {
  test::TempDir dir;
  for (const char* run : {"a", "b"}) {
    const std::string cmd = std::string("\"") + CLIP_GEN_PATH + "\" \"" + ModelFile() + "\" \"" + (dir.Path() / run).string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  for (const char* name : kClipNames) {
    SCOPED_TRACE(name);
    const std::string file = std::string(name) + ".clip.json";
    const std::string a = ReadFile(dir.Path() / "a" / file);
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
  ASSERT_EQ(model["nodes"][1]["name"], "Hips");
  model["nodes"][1]["children"].push_back(0);
  test::TempDir dir;
  const fs::path file = dir.Path() / "Looped.gltf";
  std::ofstream(file, std::ios::binary) << model.dump();
  const fs::path log = dir.Path() / "log.txt";
  const std::string cmd = std::string("\"") + CLIP_GEN_PATH + "\" \"" + file.string() + "\" \"" + (dir.Path() / "out").string() +
                          "\" 2> \"" + log.string() + "\"";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "the tool crashed";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find(file.string()), std::string::npos) << text;
  EXPECT_NE(text.find("is its own ancestor"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir.Path() / "out" / "Idle.clip.json"));
}

class HitReceiver : public Behaviour {
 public:
  void Hit() { ++hits; }
  int hits = 0;
};

/// The humanoid model under a "Character" object that carries the animator and the sample controller.
class HumanoidFixture : public testing::Test {
 public:
  void SetUp() override {
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    RegisterAnimTypes();
    TypeRegistry::Register<HitReceiver>("AnimTestHitReceiver",
                                        [](TypeBuilder<HitReceiver>& t) { t.Method("Hit", &HitReceiver::Hit); });
    model_ = LoadGltfModel(ModelFile());
    ASSERT_TRUE(model_);
    character_ = GameObject::Create("Character");
    InstantiateModel(*model_, character_->transform());
    animator_ = character_->AddComponent<Animator>();
    receiver_ = character_->AddComponent<HitReceiver>();
    controller_ = Resources::Load<AnimatorController>("Animations/Humanoid");
    ASSERT_TRUE(controller_);
    animator_->SetRuntimeAnimatorController(controller_);
  }

  Transform* Bone(HumanoidBone b) const { return animator_->GetBoneTransform(b); }
  bool InState(const char* name) const { return animator_->GetCurrentAnimatorStateInfo(0).IsName(name); }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) world_.RunFrame(1.0f / 60);
  }
  void Send(int number) {
    animator_->SetInteger("TriggerNumber", number);
    animator_->SetTrigger("Trigger");
  }

  World world_;
  std::optional<ModelData> model_;
  GameObject* character_ = nullptr;
  Animator* animator_ = nullptr;
  HitReceiver* receiver_ = nullptr;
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
  ASSERT_TRUE(type->ReadJson(type->FromComponent(made.get()),
                             Json::parse(R"({ "runtimeAnimatorController": "@Animations/Humanoid", "applyRootMotion": true })"), ctx))
      << ctx.Message();
  GameObject* npc = GameObject::Create("Npc");
  auto* a = static_cast<Animator*>(npc->AttachComponent(std::move(made), type->callbackMask()));
  EXPECT_EQ(a->runtimeAnimatorController(), controller_) << "the cached asset";
  EXPECT_TRUE(a->applyRootMotion());
  EXPECT_EQ(a->parameterCount(), 6);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
}

// Each generated clip, sampled on the real skeleton, puts the body where its name says.
TEST_F(HumanoidFixture, GeneratedClipsPoseTheBodyAsNamed) {
  using B = HumanoidBone;
  const struct {
    const char* state;
    float speed, normalizedTime;
    std::function<void(const HumanoidFixture&)> check;
  } cases[] = {
      {"Locomotion", 1.4f, 0.25f,
       [](const HumanoidFixture& f) { EXPECT_GT(f.Bone(B::LeftFoot)->position().z, f.Bone(B::RightFoot)->position().z + 0.2f); }},
      {"Locomotion", 1.4f, 0.75f,
       [](const HumanoidFixture& f) {
         EXPECT_GT(f.Bone(B::RightFoot)->position().z, f.Bone(B::LeftFoot)->position().z + 0.2f);
         EXPECT_GT(f.Bone(B::LeftHand)->position().z, f.Bone(B::RightHand)->position().z) << "arms swing against the legs";
       }},
      {"Locomotion", 0, 0.5f,
       [](const HumanoidFixture& f) {
         EXPECT_LT(f.Bone(B::LeftHand)->position().y, 1.1f) << "arms hang down in idle";
         EXPECT_GT(f.Bone(B::Head)->position().y, 1.5f);
       }},
      {"Attack", 0, 0.35f,
       [](const HumanoidFixture& f) { EXPECT_GT(f.Bone(B::RightHand)->position().y, f.Bone(B::Head)->position().y); }},
      {"Attack", 0, 0.5f,
       [](const HumanoidFixture& f) { EXPECT_GT(f.Bone(B::RightHand)->position().z, 0.4f) << "the swing passes in front"; }},
      {"GetHit", 0, 0.2f,
       [](const HumanoidFixture& f) { EXPECT_LT(f.Bone(B::Head)->position().z, f.Bone(B::Hips)->position().z - 0.05f); }},
      {"Death", 0, 1.0f,
       [](const HumanoidFixture& f) {
         EXPECT_LT(f.Bone(B::Head)->position().y, 0.4f);
         EXPECT_LT(f.Bone(B::Head)->position().z, f.Bone(B::Hips)->position().z - 0.3f) << "fell backwards";
       }},
      {"GetUpBack", 0, 0.0f, [](const HumanoidFixture& f) { EXPECT_LT(f.Bone(B::Head)->position().y, 0.4f); }},
      {"GetUpBack", 0, 1.0f, [](const HumanoidFixture& f) { EXPECT_GT(f.Bone(B::Head)->position().y, 1.5f); }},
      {"GetUpFront", 0, 0.0f,
       [](const HumanoidFixture& f) {
         EXPECT_LT(f.Bone(B::Head)->position().y, 0.4f);
         EXPECT_GT(f.Bone(B::Head)->position().z, f.Bone(B::Hips)->position().z + 0.3f) << "lying face down";
       }},
      {"GetUpFront", 0, 1.0f, [](const HumanoidFixture& f) { EXPECT_GT(f.Bone(B::Head)->position().y, 1.5f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " at " << c.normalizedTime);
    animator_->SetFloat("Speed", c.speed);
    animator_->Play(c.state, 0, c.normalizedTime);
    animator_->Update(0);
    c.check(*this);
  }
}

TEST_F(HumanoidFixture, SampleControllerFollowsTheParameterProtocol) {
  animator_->SetApplyRootMotion(true);
  animator_->SetFloat("Speed", 1.4f);
  Run(1.0f);
  const auto clips = animator_->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name, "Walk");
  EXPECT_FLOAT_EQ(clips[0].clip->frameRate, 30);
  EXPECT_NEAR(character_->transform()->position().z, 1.4f, 0.05f) << "walks forward by root motion";
  EXPECT_NEAR(character_->transform()->position().x, 0.0f, 1e-3f);

  animator_->SetApplyRootMotion(false);
  animator_->SetFloat("Speed", 0);
  Send(4);
  Run(0.2f);
  EXPECT_TRUE(InState("Attack"));
  EXPECT_TRUE(animator_->GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
  Run(1.2f);
  EXPECT_EQ(receiver_->hits, 1) << "the swing's Hit event";
  EXPECT_TRUE(InState("Locomotion"));

  Send(12);
  Run(0.1f);
  EXPECT_TRUE(InState("GetHit"));
  Run(0.8f);
  EXPECT_TRUE(InState("Locomotion"));

  Send(20);
  Run(5.0f);
  EXPECT_TRUE(InState("Death")) << "death has no way out by time";
  Send(21);
  Run(0.3f);
  EXPECT_TRUE(InState("GetUpBack"));
  Run(2.2f);
  EXPECT_TRUE(InState("Locomotion"));
}

}  // namespace
TEST_F(HumanoidFixture, LoadAllFindsClipsByTheirTwoPartExtension) {
  std::vector<std::string> names;
  for (const auto& clip : Resources::LoadAll<AnimationClip>("Animations")) names.push_back(clip->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Attack", "Death", "GetHit", "GetUpBack", "GetUpFront", "Idle", "Run",
                                             "Walk"}));
  EXPECT_EQ(Resources::LoadAll<AnimatorController>("Animations").size(), 1u);
}

}  // namespace engine
