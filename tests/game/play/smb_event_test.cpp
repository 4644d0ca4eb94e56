// Animator-state events: each named event is sent through the curator at entry, from its frame on,
// at the last frame or at exit, once a visit; a float parameter can drive the frames instead.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "game/boot/game_state.h"
#include "game/play/comp_smb_event_currator.h"
#include "game/play/smb_event.h"

namespace game::Tarnwick {
namespace {

using T = SMBTiming;

struct StateEvents : ::testing::Test {
  engine::World world;
  engine::Animator* anim = nullptr;
  Comp_SMBEventCurrator* curator = nullptr;
  std::vector<std::string> sent;

  void SetUp() override {
    game::ResetGameState();
    engine::StateBehaviours::Register("Test.Move", [] {
      return std::make_unique<SMB_Event>(std::vector<SMB_Event::SMBEvent>{{false, "Enter", T::OnEnter, 1},
                                                                         {false, "Half", T::OnUpdate, 15},
                                                                         {false, "End", T::OnEnd, 1},
                                                                         {false, "Exit", T::OnExit, 1}});
    });
    engine::StateBehaviours::Register("Test.Driven", [] {
      return std::make_unique<SMB_Event>(std::vector<SMB_Event::SMBEvent>{{false, "Past45", T::OnUpdate, 45}},
                                         "Motion");
    });
    engine::StateBehaviours::Register("Test.Bare", [] {
      return std::make_unique<SMB_Event>(std::vector<SMB_Event::SMBEvent>{
          {false, "BareEnd", T::OnEnd, 1}, {false, "AtZero", T::OnUpdate, 0}, {false, "AtOne", T::OnUpdate, 1}});
    });
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Second";
    clip->length = 1;
    clip->frameRate = 30;
    std::string why;
    auto controller = engine::AnimatorController::FromJsonText(
        R"({"type": "AnimatorController", "name": "T",
            "parameters": [{"name": "Motion", "type": "Float", "default": 0}],
            "layers": [{"name": "Base", "defaultState": "Other", "states": [
              {"name": "Other"},
              {"name": "Move", "clip": "Second", "behaviours": ["Test.Move"]},
              {"name": "Driven", "clip": "Second", "behaviours": ["Test.Driven"]},
              {"name": "Bare", "behaviours": ["Test.Bare"]}]}]})",
        [clip](const std::string&) { return clip; }, why);
    ASSERT_NE(controller, nullptr) << why;
    engine::GameObject* go = engine::GameObject::Create("Animated");
    anim = go->AddComponent<engine::Animator>();
    anim->SetRuntimeAnimatorController(controller);
    curator = go->AddComponent<Comp_SMBEventCurrator>();
    curator->m_event.AddListener([this](std::string e) { sent.push_back(e); });
  }

  /// Advances the animator and returns what was sent meanwhile.
  std::vector<std::string> Step(float seconds) {
    sent.clear();
    anim->Update(seconds);
    return sent;
  }
  std::vector<std::string> Play(const char* state) {
    sent.clear();
    anim->Play(state);
    return sent;
  }
};

using Names = std::vector<std::string>;

// A 1 s clip at 30 frames a second: frame 15 at half time, its end at 30; each event once a visit,
// sent again after a new entry; the exit event at every exit.
TEST_F(StateEvents, EventsFollowTheFramesOnceAVisit) {
  EXPECT_EQ(Play("Move"), Names{"Enter"});
  EXPECT_EQ(Step(0.24f), Names{});
  EXPECT_EQ(Step(0.26f), Names{"Half"});
  EXPECT_EQ(Step(0.1f), Names{}) << "not again in the same visit";
  EXPECT_EQ(Step(0.38f), Names{}) << "frame 29 is not the last";
  EXPECT_EQ(Step(0.1f), Names{"End"}) << "past the end the frames stay capped at the last";
  EXPECT_EQ(Step(0.5f), Names{});
  EXPECT_EQ(Play("Other"), Names{"Exit"});
  EXPECT_EQ(Play("Move"), Names{"Enter"});
  EXPECT_EQ(Step(0.5f), Names{"Half"}) << "a new visit sends its events anew";
  EXPECT_EQ(Play("Other"), Names{"Exit"});
}

// A float parameter named by the behaviour drives the frames, beyond the clip's end too.
TEST_F(StateEvents, AMotionParameterDrivesTheFrames) {
  for (const auto& c : {std::pair{0.2f, Names{}}, std::pair{2.0f, Names{"Past45"}}}) {
    SCOPED_TRACE(c.first);
    anim->SetFloat("Motion", c.first);
    Play("Other");
    Play("Driven");
    EXPECT_EQ(Step(0.05f), c.second);
  }
}

// A state without a clip counts no frames: its end and frame-0 events go at the first update.
TEST_F(StateEvents, AStateWithoutAClipEndsAtOnce) {
  Play("Bare");
  EXPECT_EQ(Step(0.01f), (Names{"BareEnd", "AtZero"}));
}

// Without a curator on the animator's object nothing is sent, and nothing fails.
TEST_F(StateEvents, NoCuratorNoEvents) {
  engine::Object::DestroyImmediate(curator);
  EXPECT_EQ(Play("Move"), Names{});
  EXPECT_EQ(Step(1.2f), Names{});
  EXPECT_EQ(Play("Other"), Names{});
}

TEST_F(StateEvents, ParameterLookupIsExact) {
  const struct {
    const char* name;
    bool found;
  } cases[] = {{"Motion", true}, {"motion", false}, {"Mot", false}, {"", false}, {"  ", false}};
  for (const auto& c : cases) EXPECT_EQ(SMB_Event::HasParameter(anim, c.name), c.found) << "'" << c.name << "'";
}

}  // namespace
}  // namespace game::Tarnwick
