// The scene-wiring utilities on small fixtures: state cycling, the sectioned timer, teleporting,
// texture frames, impulses, snapping, sounds, colours and spawning.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "game/kit/application_framerate_controller.h"
#include "game/kit/camera_texture_visual.h"
#include "game/kit/material_offset_animator.h"
#include "game/kit/object_movement_animator.h"
#include "game/kit/object_color_visual.h"
#include "game/kit/object_impulse_physics.h"
#include "game/kit/object_lifecycle_controllers.h"
#include "game/kit/object_overall_audio.h"
#include "game/kit/object_snap_physics.h"
#include "game/kit/object_state_animator.h"
#include "game/kit/object_state_controller.h"
#include "game/kit/object_teleport.h"
#include "game/kit/object_timer_controller.h"
#include "tests/support/anim_test_util.h"

using namespace engine;
using namespace game;

namespace {

// One frame at 60 per second, for the tests that turn frame counts into seconds. The tests with
// physics pass steps of 0.02 s and the texture one 0.025 s, to get whole steps per frame.
constexpr float kFrame = 1.0f / 60.0f;

// Builds a controller with three states whose listeners write to the caller's log, so that one
// list shows both which events came and in what order. The log is held by reference and must stay
// alive while events can be raised.
ObjectStateController* ThreeStates(std::vector<std::string>& log) {
  auto* c = GameObject::Create("Sign")->AddComponent<ObjectStateController>();
  c->OnBeforeStateChange.AddListener([&log] { log.push_back("before"); });
  for (const char* name : {"Red", "Green", "Blue"}) {
    ObjectStateController::State s;
    s.name = name;
    // The name is captured by copy because the loop variable changes. It points to a string
    // literal, which lives as long as the program.
    s.OnSelect.AddListener([&log, name] { log.push_back(name); });
    c->States.push_back(std::move(s));
  }
  return c;
}

}  // namespace

TEST(ObjectStateController, IndexClampsCyclesAndRaisesLeavingThenSelecting) {
  World world;
  std::vector<std::string> log;
  ObjectStateController* c = ThreeStates(log);
  struct Case {
    int from;
    const char* op;
    int to;
    std::vector<std::string> events;
  };
  // Stepping wraps round (2 to 0, 0 to 2), while setting an index clamps (7 to 2, -1 to 0).
  // Choosing the current state or an unknown name changes nothing and raises nothing.
  const Case cases[] = {
      {2, "next", 0, {"before", "Red"}},
      {0, "previous", 2, {"before", "Blue"}},
      {1, "previous", 0, {"before", "Red"}},
      {0, "set 7", 2, {"before", "Blue"}},
      {2, "set -1", 0, {"before", "Red"}},
      {1, "set 1", 1, {}},
      {0, "name Green", 1, {"before", "Green"}},
      {0, "name Pink", 0, {}},
  };
  for (const Case& k : cases) {
    // Writing the field directly puts the case at its start without going through a selection, and
    // the log is cleared before the operation under test.
    c->stateIndex = k.from;
    log.clear();
    // The argument follows the word and its space: "set 7" is cut at 4 to give "7", "name Green"
    // at 5 to give "Green".
    const std::string op = k.op;
    if (op == "next") c->SelectNext();
    else if (op == "previous") c->SelectPrevious();
    else if (op.rfind("set ", 0) == 0) c->SetStateIndex(std::stoi(op.substr(4)));
    else c->SetStateName(op.substr(5));
    EXPECT_EQ(c->StateIndex(), k.to) << k.from << " " << op;
    EXPECT_EQ(log, k.events) << k.from << " " << op;
  }
  // The last case asked for an unknown name from index 0, so the first state is still the current
  // one.
  EXPECT_EQ(c->StateName(), "Red");

  // With no states there is no valid index to wrap or clamp to, so each call must leave the index
  // at 0 and raise nothing.
  auto* empty = GameObject::Create("Empty")->AddComponent<ObjectStateController>();
  int raised = 0;
  empty->OnBeforeStateChange.AddListener([&] { ++raised; });
  empty->SelectNext();
  empty->SelectPrevious();
  empty->SetStateIndex(3);
  empty->SetStateName("Red");
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(empty->StateIndex(), 0);
  EXPECT_EQ(empty->StateName(), "");
}

TEST(ObjectTimerController, SectionsElapseInOrderThenTheTimerResets) {
  World world;
  auto* timer = GameObject::Create("Clock")->AddComponent<ObjectTimerController>();
  std::vector<std::pair<std::string, int>> log;
  for (auto [name, time] : {std::pair{"One", 1.0f}, std::pair{"Now", 0.0f}}) {
    SequenceSection s;
    s.name = name;
    s.Time = time;
    // Each listener keeps its own string and logs the frame number, which lets the test tell
    // events of the same frame from events a frame apart.
    s.OnTimeElapsed.AddListener([&log, &world, n = std::string(name)] { log.push_back({n, world.time().frameCount}); });
    timer->Sequence.push_back(std::move(s));
  }
  timer->OnReset.AddListener([&] { log.push_back({"reset", world.time().frameCount}); });
  world.RunFrame(kFrame);
  timer->StartTimer();
  EXPECT_TRUE(timer->isRunning());
  // 30 frames of 1/60 s are 0.5 s, half of the first section.
  for (int i = 0; i < 30; ++i) world.RunFrame(kFrame);
  EXPECT_NEAR(timer->NormalizedTime(), 0.5f, 0.02f) << "half of the first second left";
  const float before = timer->Timer();
  timer->StartTimer();
  EXPECT_EQ(timer->Timer(), before) << "a start while counting changes nothing";
  int frames = 0;
  // The limit of 120 frames turns a timer that never fires into a failed check instead of an
  // endless loop.
  while (log.empty() && frames < 120) {
    world.RunFrame(kFrame);
    ++frames;
  }
  // The loop stops after the first frame that logged something, so three entries mean that both
  // sections and the reset came in that one frame.
  ASSERT_EQ(log.size(), 3u);
  // The 30 frames before the loop count too. The margin of 2 allows for rounding in the summed
  // frame times.
  EXPECT_NEAR(30 + frames, 60, 2) << "about one second";
  EXPECT_EQ(log[0].first, "One");
  EXPECT_EQ(log[1].first, "Now");
  EXPECT_EQ(log[2].first, "reset");
  EXPECT_EQ(log[0].second, log[2].second) << "a section of no time and the reset follow at once";
  EXPECT_FALSE(timer->isRunning());
  EXPECT_EQ(timer->Timer(), 0);
  EXPECT_EQ(timer->CurrentSection(), 0);
  EXPECT_EQ(timer->NormalizedTime(), 0);

  // A reset mid-way stops the countdown: nothing more elapses, and it can start again.
  log.clear();
  timer->StartTimer();
  for (int i = 0; i < 20; ++i) world.RunFrame(kFrame);
  timer->ResetTimer();
  // The reset came after 20 frames, about 0.33 s into the first section. Another 90 frames are 1.5
  // s, long enough for that section to elapse if the countdown were still running.
  for (int i = 0; i < 90; ++i) world.RunFrame(kFrame);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].first, "reset");
  timer->StartTimer();
  EXPECT_TRUE(timer->isRunning());
}

TEST(ObjectTimerController, SectionThatResetsTheTimerEndsTheRound) {
  World world;
  auto* timer = GameObject::Create("Clock")->AddComponent<ObjectTimerController>();
  std::vector<std::string> log;
  for (const char* name : {"First", "Stop", "Never"}) {
    SequenceSection s;
    s.name = name;
    s.Time = std::string(name) == "Never" ? 0.0f : 0.1f;  // would fire at once after "Stop"
    // The second listener resets the timer from inside the timer's own event, while it is still
    // working through the sequence.
    s.OnTimeElapsed.AddListener([&log, timer, n = std::string(name)] {
      log.push_back(n);
      if (n == "Stop") timer->ResetTimer();
    });
    timer->Sequence.push_back(std::move(s));
  }
  timer->OnReset.AddListener([&] { log.push_back("reset"); });
  timer->StartTimer();
  for (int i = 0; i < 60; ++i) world.RunFrame(kFrame);
  // One "reset" only: the call from the listener ends the round, and the end of the sequence does
  // not raise a second one. "Never" has no time to wait, so it would show up here if the timer
  // went on after the reset.
  EXPECT_EQ(log, (std::vector<std::string>{"First", "Stop", "reset"}));
  EXPECT_FALSE(timer->isRunning());
}

TEST(ObjectTimerController, ResetListenerThatStartsAgainLoopsTheSequence) {
  World world;
  auto* timer = GameObject::Create("Clock")->AddComponent<ObjectTimerController>();
  SequenceSection s;
  s.Time = 0.5f;
  int elapsed = 0;
  s.OnTimeElapsed.AddListener([&] { ++elapsed; });
  timer->Sequence.push_back(std::move(s));
  // The reset event comes when the timer can already be started again, so a listener that starts
  // it makes the sequence repeat.
  timer->OnReset.AddListener([timer] { timer->StartTimer(); });
  timer->StartTimer();
  for (int i = 0; i < 100; ++i) world.RunFrame(kFrame);  // 1.67 s
  // Rounds of 0.5 s end at about 0.5, 1.0 and 1.5 s. The fourth is still counting at 1.67 s, which
  // is why the timer is running.
  EXPECT_EQ(elapsed, 3);
  EXPECT_TRUE(timer->isRunning());
}

TEST(ObjectTeleportableController, GoesToTheStartTheLastPadOrARandomTarget) {
  World world;
  PhysicsSettings::ResetToDefaults();
  GameObject* crate = GameObject::Create("Crate");
  // Placed before the controller is added, since this is the start position that the later checks
  // expect it to return to.
  crate->transform()->SetPosition({1, 0, 1});
  crate->AddComponent<SphereCollider>();
  // A kinematic body is not moved by gravity, so the crate stays exactly where the test or the
  // teleport puts it.
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* porter = crate->AddComponent<ObjectTeleportableController>();
  int teleported = 0;
  porter->OnTeleport.AddListener([&] { ++teleported; });
  GameObject* pad = GameObject::Create("Pad");
  pad->transform()->SetPosition({6, 0, 0});
  pad->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  pad->AddComponent<BoxCollider>(Vector3::zero, Vector3(2, 2, 2))->SetIsTrigger(true);
  pad->AddComponent<ObjectTeleportController>();
  GameObject* plain = GameObject::Create("PlainTrigger");
  plain->transform()->SetPosition({-6, 0, 0});
  plain->AddComponent<BoxCollider>(Vector3::zero, Vector3(2, 2, 2))->SetIsTrigger(true);
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetPosition({0, 3, 9});
  world.RunFrame(0.02f);

  // The mode asks for the last pad entered. As there is none yet, the controller falls back to the
  // start position, and this still counts as a teleport.
  porter->Mode = TeleportMode::ActiveTeleport;
  porter->Teleport();
  EXPECT_EQ(crate->transform()->position(), Vector3(1, 0, 1)) << "no pad entered yet: the start";
  crate->transform()->SetPosition({-6, 0, 0});  // a trigger without the marker
  // Frames must run after the move, because the trigger is noticed by the physics and not by
  // setting the position.
  for (int i = 0; i < 2; ++i) world.RunFrame(0.02f);
  EXPECT_FALSE(porter->activeTeleport);
  crate->transform()->SetPosition({6, 0, 0});
  for (int i = 0; i < 2; ++i) world.RunFrame(0.02f);
  ASSERT_EQ(porter->activeTeleport.Get(), pad->transform());

  struct Case {
    TeleportMode mode;
    Vector3 position;
    float yaw;
  };
  // With a single target the random choice has only one possible result.
  porter->Teleports = {Ref<Transform>(target->transform())};
  // The start position comes last on purpose: the pad has turned the crate to 90 degrees by then,
  // so a yaw of 0 shows that the rotation is restored along with the position.
  for (Case c : {Case{TeleportMode::Random, {0, 3, 9}, 0}, Case{TeleportMode::ActiveTeleport, {6, 0, 0}, 90},
                 Case{TeleportMode::InitialPosition, {1, 0, 1}, 0}}) {
    // Moved far from every destination, so that a match can only come from the teleport.
    crate->transform()->SetPosition({20, 20, 20});
    porter->Mode = c.mode;
    porter->Teleport();
    EXPECT_LT(Vector3::Distance(crate->transform()->position(), c.position), 1e-4f) << static_cast<int>(c.mode);
    EXPECT_NEAR(crate->transform()->eulerAngles().y, c.yaw, 0.01f) << static_cast<int>(c.mode);
  }
  // One teleport before any pad was entered and three in the loop.
  EXPECT_EQ(teleported, 4);
}

TEST(MaterialOffsetAnimator, StepsFramesOnRealTimeEvenWhenTheWorldIsPaused) {
  struct Case {
    OffsetAxis axis;
    int frames;
    std::vector<Vector2> offsets;
  };
  // A frame is 1 / Frames of the texture: 5 frames step by 0.2 along y, 2 frames by 0.5 along x,
  // and then start again at 0. The other axis is set to 0 as well. With 0 frames the material
  // keeps its own offset of 0.3.
  const Case cases[] = {
      {OffsetAxis::Y, 5, {{0, 0}, {0, 0.2f}, {0, 0.4f}, {0, 0.6f}, {0, 0.8f}, {0, 0}, {0, 0.2f}}},
      {OffsetAxis::X, 2, {{0, 0}, {0.5f, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {0.5f, 0}, {0, 0}}},
      {OffsetAxis::Y, 0, {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}}},
  };
  for (const Case& c : cases) {
    World world;
    // Game time stands still at scale 0, so only an animator that counts real time gets past its
    // first frame.
    Time::SetTimeScale(0);
    GameObject* go = GameObject::Create("Belt");
    // Kept inactive until Axis and Frames are set, so the animator starts with the values of the
    // case.
    go->SetActive(false);
    go->AddComponent<MeshFilter>();
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Belt"));
    r->material()->SetMainTextureOffset({0.3f, 0.3f});
    auto* anim = go->AddComponent<MaterialOffsetAnimator>();
    anim->Axis = c.axis;
    anim->Frames = c.frames;
    go->SetActive(true);
    std::vector<Vector2> seen;
    // Frames of 0.025 s: a new offset every fourth frame.
    for (int i = 0; i < 28; ++i) {
      // Sampled before the frame runs, so the first sample shows the offset set on activation. 28
      // frames give 7 samples, 4 * 0.025 = 0.1 s apart.
      if (i % 4 == 0) seen.push_back(r->material()->mainTextureOffset());
      world.RunFrame(0.025f);
    }
    ASSERT_EQ(seen.size(), c.offsets.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_NEAR(seen[i].x, c.offsets[i].x, 1e-5f) << "frames " << c.frames << " step " << i;
      EXPECT_NEAR(seen[i].y, c.offsets[i].y, 1e-5f) << "frames " << c.frames << " step " << i;
    }
    // Disabled it stops and keeps its frame.
    const int frame = anim->currentFrame;
    anim->SetEnabled(false);
    // 12 frames are 0.3 s, time for three more steps if the animator were still running.
    for (int i = 0; i < 12; ++i) world.RunFrame(0.025f);
    EXPECT_EQ(anim->currentFrame, frame);
    // The time scale is set through a static call, so it is put back to 1 before the next case.
    Time::SetTimeScale(1);
  }
}

TEST(ObjectImpulsePhysics, EnteringBodyTakesTheTurnedNormalisedDirectionTimesPower) {
  World world;
  PhysicsSettings::ResetToDefaults();
  struct Case {
    Vector3 direction;
    float yaw;
    Vector3 velocity;
  };
  GameObject* jump = GameObject::Create("Jump");
  auto* impulse = jump->AddComponent<ObjectImpulsePhysics>();
  impulse->Power = 5;
  // The length of the direction does not matter: (0, 0, 2) becomes (0, 0, 1) and times 5 gives (0,
  // 0, 5). A yaw of 90 turns +z to +x. A direction too short to normalise gives no impulse.
  for (Case c : {Case{{0, 0, 2}, 0, {0, 0, 5}}, Case{{0, 0, 2}, 90, {5, 0, 0}}, Case{{0, 0.000001f, 0}, 0, {0, 0, 0}}}) {
    impulse->Direction = c.direction;
    jump->transform()->SetRotation(Quaternion::Euler(0, c.yaw, 0));
    EXPECT_LT(Vector3::Distance(impulse->Impulse(), c.velocity), 1e-4f) << c.yaw;
  }
  // Through a real trigger: a falling ball is launched.
  impulse->Direction = {0, 1, 0};
  impulse->Power = 8;
  jump->transform()->SetRotation(Quaternion::identity);
  // The trigger reaches up to y = 0.5 and the ball starts at 2, so it has to fall before it is
  // launched.
  jump->AddComponent<BoxCollider>(Vector3::zero, Vector3(4, 1, 4))->SetIsTrigger(true);
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 2, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* body = ball->AddComponent<Rigidbody>();
  float top = 0;
  for (int i = 0; i < 60; ++i) {
    world.RunFrame(0.02f);
    // The highest point is kept because the ball may be falling again when the 60 frames end.
    top = std::max(top, ball->transform()->position().y);
  }
  EXPECT_GT(top, 3.0f) << "launched upwards past where it fell from";
  (void)body;
}

TEST(ObjectSnapPhysics, CarriesTheOutermostBodyAndGivesItBackOnlyToItsOwnParent) {
  World world;
  LogCapture log;
  GameObject* deck = GameObject::Create("Deck");
  GameObject* platform = GameObject::Create("Platform", deck->transform());
  platform->transform()->SetPosition({0, 1, 0});
  auto* snap = platform->AddComponent<ObjectSnapPhysics>();
  GameObject* cart = GameObject::Create("Cart");
  cart->transform()->SetPosition({3, 2, 0});
  cart->AddComponent<Rigidbody>();
  // A body inside a body: the wheel is what touches the platform, but the cart above it is what
  // has to be carried.
  GameObject* wheel = GameObject::Create("Wheel", cart->transform());
  wheel->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* wheelCollider = wheel->AddComponent<SphereCollider>();
  GameObject* rock = GameObject::Create("Rock");
  auto* rockCollider = rock->AddComponent<SphereCollider>();
  // Attach and Detach are called by hand, with collision data that holds nothing but the collider,
  // so no contact has to be simulated.
  CollisionData onWheel{{}, 0, {}, Ref<Collider>(wheelCollider)};
  CollisionData onRock{{}, 0, {}, Ref<Collider>(rockCollider)};

  snap->Attach(onRock);
  EXPECT_EQ(rock->transform()->parent(), nullptr) << "no body: not attached";
  // The rock was refused by Attach, so detaching it only logs a warning.
  snap->Detach(onRock);
  EXPECT_EQ(log.Count(LogLevel::Warning, "never attached"), 1);

  snap->Attach(onWheel);
  ASSERT_EQ(cart->transform()->parent(), platform->transform()) << "the outermost body is carried";
  // The platform stands at y = 1, so the cart's local position becomes (3, 1, 0) while its world
  // position stays.
  EXPECT_EQ(cart->transform()->position(), Vector3(3, 2, 0)) << "world pose kept";
  snap->Detach(onWheel);
  // The cart had no parent before. It is handed to the platform's parent, not back to the top
  // level.
  EXPECT_EQ(cart->transform()->parent(), deck->transform());
  EXPECT_TRUE(snap->children.empty());

  // Moved elsewhere meanwhile: a detach leaves it where it is.
  snap->Attach(onWheel);
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  cart->transform()->SetParent(elsewhere->transform());
  // Detach moves a body only while it is still a child of the platform, so a parent given to it by
  // other code is respected.
  snap->Detach(onWheel);
  EXPECT_EQ(cart->transform()->parent(), elsewhere->transform());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(ObjectOverallAudio, PlaysOneClipOfAValidVariantAtTheWorldTimeScale) {
  World world;
  GameObject* go = GameObject::Create("Speaker");
  auto* source = go->AddComponent<AudioSource>();
  auto* audio = go->AddComponent<ObjectOverallAudio>();
  auto clip = AudioClip::Create("Beep", 2205, 1, 22050);
  // The second variant is left without clips, to give an index that exists but has nothing to
  // play.
  audio->SoundVariants.resize(2);
  audio->SoundVariants[0].clips = {AssetRef<AudioClip>(clip, "Sounds/Beep")};
  Time::SetTimeScale(0.5f);
  // Below the range, a variant without clips, and past the end. The pitch staying at 1 while the
  // time scale is 0.5 shows that the call is turned down before it touches the source.
  for (int index : {-1, 1, 2}) {
    audio->PlaySound(index);
    EXPECT_TRUE(source->oneShots().empty()) << index;
    EXPECT_EQ(source->pitch(), 1.0f) << "an ignored call touches nothing: " << index;
  }
  audio->PlaySound(0);
  audio->PlaySound(0);
  EXPECT_EQ(source->oneShots().size(), 2u) << "over what already plays";
  EXPECT_EQ(source->pitch(), 0.5f);
  EXPECT_EQ(audio->SoundVariants[0].Length(), 1);
  Time::SetTimeScale(1);
}

TEST(ObjectColorVisual, ColoursTheOwnMaterialSlotOrTheLine) {
  World world;
  auto shared = Material::Create("Lamp");
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->AddComponent<MeshFilter>();
  auto* r = lamp->AddComponent<MeshRenderer>();
  // Two slots, so that the test can tell the chosen slot 1 from slot 0, which must keep its
  // colour.
  r->SetSharedMaterials({Material::Create("Base"), shared});
  auto* visual = lamp->AddComponent<ObjectColorVisual>();
  visual->MaterialSlot = 1;
  visual->AlbedoColor = Color(1, 0, 0, 1);
  visual->EmissionColor = Color(0, 1, 0, 1);
  visual->EmissionPower = 2;
  GameObject* wire = GameObject::Create("Wire");
  auto* line = wire->AddComponent<LineRenderer>();
  // The same component on an object with a line instead of a mesh colours both ends of the line.
  auto* wireVisual = wire->AddComponent<ObjectColorVisual>();
  wireVisual->AlbedoColor = Color(0, 0, 1, 1);
  world.RunFrame(kFrame);
  EXPECT_EQ(r->materials()[1]->color, Color(1, 0, 0, 1));
  // The power applies to alpha too: (0, 1, 0, 1) * 2 = (0, 2, 0, 2).
  EXPECT_EQ(r->materials()[1]->GetColor("_EmissionColor"), Color(0, 2, 0, 2)) << "every channel times the power";
  EXPECT_EQ(shared->color, Color::white) << "the shared material is left alone";
  EXPECT_EQ(r->materials()[0]->color, Color::white);
  EXPECT_EQ(line->startColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(line->endColor(), Color(0, 0, 1, 1));
}

TEST(ObjectLifecycleControllers, ActivationDestructionOfChildrenAndSpawnsUnderTheSpawner) {
  World world;
  GameObject* door = GameObject::Create("Door");
  auto* active = door->AddComponent<ObjectActiveController>();
  active->SetActive(false);
  EXPECT_FALSE(active->Active());
  active->SetActive(true);
  EXPECT_TRUE(door->activeSelf());

  GameObject* shelf = GameObject::Create("Shelf");
  auto* cleaner = shelf->AddComponent<ObjectDestroyController>();
  for (int i = 0; i < 3; ++i) GameObject::Create("Item", shelf->transform());
  cleaner->DestroyChildren();
  EXPECT_EQ(shelf->transform()->childCount(), 3) << "taking effect at the end of the frame";
  // The children stay attached until the frame ends, so code that counts them right after the call
  // still sees all three.
  world.RunFrame(kFrame);
  EXPECT_EQ(shelf->transform()->childCount(), 0);

  GameObject* spawner = GameObject::Create("Spawner");
  spawner->transform()->SetPosition({5, 0, 0});
  auto* spawn = spawner->AddComponent<ObjectSpawnController>();
  GameObject* sample = GameObject::Create("Crate");
  // The copy keeps this as its local position, so under a spawner at (5, 0, 0) it ends up at (5,
  // 1, 0) in the world.
  sample->transform()->SetPosition({0, 1, 0});
  GameObject* copy = spawn->Instantiate(sample);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform()->parent(), spawner->transform());
  EXPECT_EQ(copy->transform()->position(), Vector3(5, 1, 0)) << "the original's pose, local to the spawner";
  // A null sample gives null back. The cast gives the argument the type GameObject*, which a bare
  // nullptr does not have.
  EXPECT_EQ(spawn->Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
  LogCapture log;
  EXPECT_EQ(spawn->InstantiatePath("Templates/NoSuchThing"), nullptr);
  EXPECT_GE(log.Count(LogLevel::Error, "no template"), 1);
}

TEST(ObjectStateAnimator, HoldsTheNamedStateElseTheDefault) {
  World world;
  engine::test::Rig rig;
  rig.animator->SetRuntimeAnimatorController(engine::test::Controller(
      R"({"parameters": [{"name": "Open", "type": "Float"}, {"name": "Lit", "type": "Bool"}, {"name": "Mode", "type": "Int"}],
          "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
      {}));
  auto* states = rig.root->AddComponent<ObjectStateAnimator>();
  ObjectStateAnimator::State open;
  open.name = "Opened";
  FloatParameter f;
  f.name = "Open";
  f.Value = 1;
  // With a lerp of 0.5 each update covers half of the distance that is left to the value.
  f.Lerp = 0.5f;
  open.Floats = {f};
  BoolParameter b;
  b.name = "Lit";
  b.Value = true;
  open.Booleans = {b};
  IntParameter n;
  n.name = "Mode";
  n.Value = 3;
  open.Integers = {n};
  states->States = {open};
  IntParameter idle;
  idle.name = "Mode";
  idle.Value = 7;
  states->Default.Integers = {idle};
  // Awake and Update are called by hand and no frame is run, so each call is exactly one lerp
  // step.
  states->Awake();
  states->Update();
  EXPECT_EQ(rig.animator->GetInteger("Mode"), 7) << "no active state: the default";
  states->SetActiveState("Opened");
  states->Update();
  EXPECT_FLOAT_EQ(rig.animator->GetFloat("Open"), 0.5f);
  states->Update();
  // From 0 to 0.5, then half of the remaining 0.5 on top: 0.75. The value nears 1 without jumping
  // to it.
  EXPECT_FLOAT_EQ(rig.animator->GetFloat("Open"), 0.75f) << "half the way each frame";
  EXPECT_TRUE(rig.animator->GetBool("Lit"));
  EXPECT_EQ(rig.animator->GetInteger("Mode"), 3);
  states->SetActiveState("Missing");
  // With the default switched off, an unknown name leaves the animator as it is: Mode stays 3 and
  // does not go back to the default's 7.
  states->UseDefaultState = false;
  states->Update();
  EXPECT_EQ(rig.animator->GetInteger("Mode"), 3) << "an unknown state without the default sets nothing";
}

TEST(ObjectMovementAnimator, FeedsTheRootsMovementWithinItsParentInTheRootsOwnDirections) {
  World world;
  engine::test::Rig rig;
  rig.animator->SetRuntimeAnimatorController(engine::test::Controller(
      R"({"parameters": [{"name": "DX", "type": "Float"}, {"name": "DY", "type": "Float"}, {"name": "DZ", "type": "Float"},
                         {"name": "MovementDamp", "type": "Float"}],
          "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
      {}));
  GameObject* carrier = GameObject::Create("Carrier");
  // Turned by 90 degrees, so the body's local +z points along the world's +x and the two
  // directions cannot be mixed up in the checks.
  carrier->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject* body = GameObject::Create("Body", carrier->transform());
  auto* feed = rig.root->AddComponent<ObjectMovementAnimator>();
  feed->RootTransform = Ref<Transform>(body->transform());
  // The fixed step is made equal to the frame, so a move of 0.1 per frame is 0.1 / 0.02 = 5 m/s.
  world.time().fixedDeltaTime = 0.02f;
  // A frame without movement comes first, to give the animator a position to measure from.
  world.RunFrame(0.02f);
  // The body walks forward at 5 m/s on a carrier that itself drifts sideways; only the walk counts.
  for (int i = 0; i < 10; ++i) {
    // The drift is 0.3 / 0.02 = 15 m/s along the world's z, which would stand out in velocity.z if
    // it were counted.
    carrier->transform()->SetPosition(carrier->transform()->position() + Vector3(0, 0, 0.3f));
    body->transform()->SetLocalPosition(body->transform()->localPosition() + Vector3(0, 0, 0.1f));
    world.RunFrame(0.02f);
  }
  EXPECT_NEAR(feed->velocity.x, 5, 1e-3f) << "world velocity of the walk: the carrier turned it to +x";
  EXPECT_NEAR(feed->velocity.z, 0, 1e-3f) << "the carrier's own drift is not the body's movement";
  // The velocity is along x in the world but lands in DZ, because the parameters use the body's
  // own axes.
  EXPECT_NEAR(rig.animator->GetFloat("DZ"), 5, 1e-3f) << "forward in the body's directions, undamped at damp time 0";
  EXPECT_NEAR(rig.animator->GetFloat("DX"), 0, 1e-3f);
  EXPECT_NEAR(rig.animator->GetFloat("DY"), 0, 1e-3f);

  // Moved under another parent: the step of the change is measured in world space, then again within it.
  GameObject* other = GameObject::Create("Other");
  // Passing true keeps the world pose, so the body does not jump when its parent changes.
  body->transform()->SetParent(other->transform(), true);
  // This frame takes in the change of parent. Only the step after it is measured within the new
  // parent, where 0.1 / 0.02 gives 5 along y.
  world.RunFrame(0.02f);
  body->transform()->SetLocalPosition(body->transform()->localPosition() + Vector3(0, 0.1f, 0));
  world.RunFrame(0.02f);
  EXPECT_NEAR(feed->velocity.y, 5, 1e-3f);
  EXPECT_NEAR(feed->velocity.x, 0, 1e-3f);
}

TEST(CameraTextureAndFramerate, CameraDrawsIntoANewTextureShownByTheRendererAndTheFrameRateIsSet) {
  World world;
  GameObject* screen = GameObject::Create("Screen");
  screen->AddComponent<MeshFilter>();
  auto* r = screen->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(Material::Create("Screen"));
  GameObject* eye = GameObject::Create("Eye");
  auto* camera = eye->AddComponent<Camera>();
  auto* feed = eye->AddComponent<CameraTextureVisual>();
  // Renderer and Resolution are set after the component was added and still take effect, since the
  // texture is only looked at after a frame has run.
  feed->Renderer = Ref<Renderer>(r);
  feed->Resolution = {320.7f, 200.2f};
  auto* fps = GameObject::Create("Rate")->AddComponent<ApplicationFramerateController>();
  (void)fps;
  // Checked before any frame runs: adding the component is enough to set the rate, here to its own
  // default of 30.
  EXPECT_EQ(Application::targetFrameRate(), 30);
  world.RunFrame(kFrame);
  ASSERT_NE(feed->texture, nullptr);
  EXPECT_EQ(feed->texture->width, 320) << "truncated";
  EXPECT_EQ(feed->texture->height, 200);
  EXPECT_EQ(camera->targetTexture(), feed->texture);
  // The material refers to the texture by name, while the camera holds the texture itself, so both
  // have to be checked.
  EXPECT_EQ(r->material()->mainTexture, feed->texture->name);
}
