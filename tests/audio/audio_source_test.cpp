// Source playback driven by the frame loop: timing, end and loop, pauses, enable state, one-shots, volume.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace engine::test;

namespace {

// A generated clip `seconds` long at 100 Hz.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
  // The cast drops any fraction of a frame, so lengths should be multiples of 0.01 s. 0.5 s gives
  // 50 frames.
  return AudioClip::Create(name, static_cast<int>(seconds * 100), 1, 100);
}

// A source on a new object, not playing.
AudioSource* MakeSource(const char* object, std::shared_ptr<AudioClip> clip, Transform* parent = nullptr) {
  // The component is added without a clip, so it cannot start by itself before playOnAwake is
  // turned off on the next line.
  auto* s = GameObject::Create(object, parent)->AddComponent<AudioSource>();
  s->SetPlayOnAwake(false);
  s->SetClip(std::move(clip));
  return s;
}

// Steps the world by a fixed dt, so the expected times are simple multiples of it.
void RunFrames(World& world, int frames, float dt) {
  for (int i = 0; i < frames; ++i) world.RunFrame(dt);
}

// One playback setup and the state expected after `frames` frames of 0.25 s on a clip of one
// second.
struct PlaybackCase {
  const char* name;
  bool loop;
  float pitch;
  float timeScale;
  int frames;
  float expectTime;
  bool expectPlaying;
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << c.name; }

class Playback : public ::testing::TestWithParam<PlaybackCase> {};

// The expected position is the start plus frames * 0.25 * pitch, wrapped into the clip when
// looping. Without looping, reaching either end stops the source and puts its time back to 0.
TEST_P(Playback, TimeAfterQuarterSecondFramesOfAOneSecondClip) {
  const PlaybackCase& c = GetParam();
  World world;
  AudioSource* s = MakeSource("speaker", Clip("tone", 1.0f));
  s->SetLoop(c.loop);
  s->SetPitch(c.pitch);
  // Set before Play so that the whole run happens under this scale. Playback has to follow real
  // frame time, even at scale 0.
  Time::SetTimeScale(c.timeScale);
  s->Play();
  RunFrames(world, c.frames, 0.25f);
  EXPECT_NEAR(s->time(), c.expectTime, 1e-5f);
  EXPECT_EQ(s->isPlaying(), c.expectPlaying);
}

// loop_wraps: 5 * 0.25 = 1.25, which wraps to 0.25. double_pitch: 3 * 0.25 * 2 = 1.5, which wraps
// to 0.5. With a negative pitch Play starts at the end, so one frame gives 1 - 0.25 = 0.75. Five
// looping frames backwards reach -0.25, which wraps to 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, Playback,
    ::testing::Values(PlaybackCase{"advances", false, 1, 1, 2, 0.5f, true},
                      PlaybackCase{"ends_and_rewinds", false, 1, 1, 4, 0.0f, false},
                      PlaybackCase{"loop_wraps", true, 1, 1, 5, 0.25f, true},
                      PlaybackCase{"double_pitch", true, 2, 1, 3, 0.5f, true},
                      PlaybackCase{"half_pitch", false, 0.5f, 1, 2, 0.25f, true},
                      PlaybackCase{"backwards_from_end", false, -1, 1, 1, 0.75f, true},
                      PlaybackCase{"backwards_ends_at_start", false, -1, 1, 4, 0.0f, false},
                      PlaybackCase{"backwards_loop_wraps", true, -1, 1, 5, 0.75f, true},
                      PlaybackCase{"ignores_time_scale", false, 1, 0, 2, 0.5f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSource, PlayStopAndWhereItStarts) {
  World world;
  AudioSource* s = MakeSource("speaker", Clip("tone", 1.0f));
  s->Play();
  RunFrames(world, 2, 0.25f);
  s->Play();  // again while playing: from the start
  EXPECT_EQ(s->time(), 0.0f);
  // Moves the position off zero, so that the check after Stop shows a real rewind.
  RunFrames(world, 1, 0.25f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // A stopped source must not gain time from later frames.
  RunFrames(world, 1, 0.25f);
  EXPECT_EQ(s->time(), 0.0f);

  s->SetTime(0.5f);  // set while stopped: Play starts there
  s->Play();
  RunFrames(world, 1, 0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  s->SetTime(5.0f);
  EXPECT_FLOAT_EQ(s->time(), 1.0f);  // clamped to the clip
}

TEST(AudioSource, DelayedPlayWaitsThenCountsTheRestOfTheFrame) {
  World world;
  AudioSource* s = MakeSource("speaker", Clip("tone", 1.0f));
  s->PlayDelayed(0.5f);
  // A source waiting out its delay already counts as playing, though its clip has not started.
  EXPECT_TRUE(s->isPlaying());
  RunFrames(world, 1, 0.25f);
  EXPECT_EQ(s->playState(), AudioSource::PlayState::Delayed);
  EXPECT_EQ(s->time(), 0.0f);
  // The report lists the waiting source too, but marks it as not audible.
  ASSERT_EQ(AudioMixerReport::Playing().size(), 1u);
  EXPECT_FALSE(AudioMixerReport::Playing()[0].audible);
  // The first frame used 0.25 s of the 0.5 s delay. This one spends 0.25 s on the rest of it and
  // passes the remaining 0.25 s on to the clip, so no time is lost at the switch.
  RunFrames(world, 1, 0.5f);
  EXPECT_EQ(s->playState(), AudioSource::PlayState::Playing);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  EXPECT_TRUE(AudioMixerReport::Playing()[0].audible);
}

TEST(AudioSource, PauseHoldsEverythingUntilUnPause) {
  World world;
  AudioSource* s = MakeSource("speaker", Clip("music", 1.0f));
  s->Play();
  s->PlayOneShot(Clip("click", 1.0f));
  RunFrames(world, 1, 0.25f);
  s->Pause();
  // Pausing a source makes isPlaying false and takes it out of the report. A listener pause does
  // neither.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(AudioMixerReport::Playing().empty());
  RunFrames(world, 2, 0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  s->UnPause();
  RunFrames(world, 1, 0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  // The one-shot keeps its own clock but is held with the source: 0.25 s before the pause and 0.25
  // s after it.
  EXPECT_FLOAT_EQ(s->oneShots().at(0).time, 0.5f);
}

// Covers the three things a listener pause must hold: a main clip, a one-shot and a running delay.
TEST(AudioSource, ListenerPauseHoldsOnlySourcesThatDoNotIgnoreIt) {
  World world;
  AudioSource* game = MakeSource("game", Clip("sfx", 1.0f));
  AudioSource* menu = MakeSource("menu", Clip("menu_music", 1.0f));
  menu->SetIgnoreListenerPause(true);
  game->Play();
  game->PlayOneShot(Clip("hit", 1.0f));
  menu->Play();
  AudioSource* delayed = MakeSource("delayed", Clip("later", 1.0f));
  // The argument is a delay in seconds. It is shorter than the 0.5 s that pass during the pause,
  // so a delay that kept counting would have run out by then.
  delayed->Play(0.25f);

  AudioListener::SetPause(true);
  RunFrames(world, 2, 0.25f);
  EXPECT_TRUE(AudioListener::pause());
  EXPECT_EQ(game->time(), 0.0f);
  EXPECT_EQ(game->oneShots().at(0).time, 0.0f);
  EXPECT_EQ(delayed->playState(), AudioSource::PlayState::Delayed);
  EXPECT_TRUE(game->isPlaying());  // held, not stopped
  EXPECT_FLOAT_EQ(menu->time(), 0.5f);
  // Held sounds stay in the report, so the check is on the audible flag, which only the source
  // that ignores the pause may have.
  for (const PlayingSound& p : AudioMixerReport::Playing()) EXPECT_EQ(p.audible, p.objectName == "menu") << p.clipName;

  AudioListener::SetPause(false);
  // This frame of 0.25 s uses up the whole delay, which moves the source on to Playing.
  RunFrames(world, 1, 0.25f);
  EXPECT_FLOAT_EQ(game->time(), 0.25f);
  EXPECT_EQ(delayed->playState(), AudioSource::PlayState::Playing);
}

// One way to turn a source off and the matching way to turn it on again. Plain function pointers
// are enough because the lambdas capture nothing.
struct OffCase {
  const char* name;
  void (*turnOff)(AudioSource*);
  void (*turnOn)(AudioSource*);
};
void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }

class SwitchedOff : public ::testing::TestWithParam<OffCase> {};

TEST_P(SwitchedOff, StopsDoesNotAdvanceAndRefusesPlay) {
  const OffCase& c = GetParam();
  World world;
  // The source sits under a parent so that one of the cases can switch it off from above.
  GameObject* parent = GameObject::Create("rig");
  AudioSource* s = MakeSource("speaker", Clip("tone", 1.0f), parent->transform());
  s->Play();
  s->PlayOneShot(Clip("click", 1.0f));
  RunFrames(world, 1, 0.25f);

  // Turning off acts as a stop, not a pause: the position goes back to 0 and the one-shots are
  // dropped.
  c.turnOff(s);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_TRUE(s->oneShots().empty());
  {
    // Play while off is refused with one warning that names the object. The capture lives only in
    // this block, so it counts this call alone.
    LogCapture cap;
    s->Play();
    EXPECT_EQ(cap.Count(LogLevel::Warning, "speaker"), 1);
  }
  // The refused Play must not be remembered and take effect in a later frame.
  RunFrames(world, 2, 0.25f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(AudioMixerReport::Playing().empty());

  c.turnOn(s);  // playOnAwake is off: stays quiet
  EXPECT_FALSE(s->isPlaying());
  s->SetPlayOnAwake(true);
  // playOnAwake matters at the moment of enabling, so the source goes off and on once more with
  // the flag set.
  c.turnOff(s);
  c.turnOn(s);  // now it starts again on enable
  EXPECT_TRUE(s->isPlaying());
  RunFrames(world, 1, 0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
}

// The source can be off by its own flag, by its object or by an ancestor. All of these must behave
// alike, so the same test body runs for each.
INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchedOff,
    ::testing::Values(OffCase{"disabled", [](AudioSource* s) { s->SetEnabled(false); },
                              [](AudioSource* s) { s->SetEnabled(true); }},
                      OffCase{"object_inactive", [](AudioSource* s) { s->gameObject()->SetActive(false); },
                              [](AudioSource* s) { s->gameObject()->SetActive(true); }},
                      OffCase{"parent_inactive",
                              [](AudioSource* s) { s->transform()->parent()->gameObject()->SetActive(false); },
                              [](AudioSource* s) { s->transform()->parent()->gameObject()->SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSource, PlayOnAwakeStartsWhenTheObjectFirstBecomesActive) {
  World world;
  auto clip = Clip("ambience", 1.0f);
  // playOnAwake is left at its default, which is on. The clip is passed to AddComponent so that it
  // is already there when the source wakes.
  EXPECT_TRUE(GameObject::Create("now")->AddComponent<AudioSource>(clip)->isPlaying());
  EXPECT_FALSE(GameObject::Create("no_clip")->AddComponent<AudioSource>()->isPlaying());

  // The last argument creates the object inactive, so adding the component does not start it.
  // Activation does.
  GameObject* later = GameObject::Create("later", nullptr, false);
  auto* s = later->AddComponent<AudioSource>(clip);
  EXPECT_FALSE(s->isPlaying());
  later->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioSource, PlayOneShotLeavesTheMainClipAlone) {
  World world;
  auto music = Clip("music", 1.0f);
  AudioSource* s = MakeSource("speaker", music);
  s->SetVolume(0.8f);
  s->Play();
  // The second argument scales this one-shot only and is multiplied by the source's volume: 0.8 *
  // 0.5 = 0.4 in the report below.
  s->PlayOneShot(Clip("click", 0.5f), 0.5f);
  s->PlayOneShot(nullptr);  // warns, adds nothing
  EXPECT_EQ(s->clip(), music);
  RunFrames(world, 1, 0.25f);

  auto playing = AudioMixerReport::Playing();
  // The main clip and one click: the null one-shot left no entry. The main clip is listed before
  // the one-shots, and the indexes below rely on that order.
  ASSERT_EQ(playing.size(), 2u);
  EXPECT_EQ(playing[0].clipName, "music");
  EXPECT_FLOAT_EQ(playing[0].volume, 0.8f);
  EXPECT_EQ(playing[1].clipName, "click");
  EXPECT_TRUE(playing[1].oneShot);
  EXPECT_FLOAT_EQ(playing[1].volume, 0.4f);
  EXPECT_FLOAT_EQ(playing[1].time, 0.25f);

  RunFrames(world, 1, 0.25f);  // the one-shot reaches its end
  EXPECT_TRUE(s->oneShots().empty());
  EXPECT_FLOAT_EQ(s->time(), 0.5f);

  // Stops the main clip first, so that only the new one-shot can make isPlaying true.
  s->Stop();
  s->PlayOneShot(Clip("click", 0.5f));
  EXPECT_TRUE(s->isPlaying());  // a one-shot alone counts as playing
  EXPECT_EQ(s->clip(), music);
}

TEST(AudioSource, UnloadedClipPlaysSilentlyButKeepsTime) {
  World world;
  TempDir dir;
  // 100 bytes of 8-bit mono at 100 Hz last one second. 0x80 is the middle value of unsigned 8-bit
  // audio, so every sample is zero. The audible flag therefore has to follow the load state, not
  // the loudness of the samples.
  auto clip = AudioClip::FromWavFile(dir.Write("voice.wav", WavBytes(1, 1, 100, 8, std::string(100, '\x80'))));
  ASSERT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  AudioSource* s = MakeSource("speaker", clip);
  s->Play();
  RunFrames(world, 1, 0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  EXPECT_FALSE(AudioMixerReport::Playing().at(0).audible);
  EXPECT_NE(AudioMixerReport::Describe().find("speaker: voice t=0.25 vol=1.00 (silent)"), std::string::npos)
      << AudioMixerReport::Describe();
  // The flag changes as soon as the samples are there, with no restart and no frame in between.
  clip->LoadAudioData();
  EXPECT_TRUE(AudioMixerReport::Playing().at(0).audible);
  // Three more frames bring the total to 1.0 s, the end of the clip. The silent part counted like
  // the rest.
  RunFrames(world, 3, 0.25f);
  EXPECT_FALSE(s->isPlaying());
}

// Settings of a source and of the two groups it passes through, with the linear volume expected in
// the report.
struct VolumeCase {
  const char* name;
  float volume;
  bool mute;
  float groupDb;
  bool groupMuted;
  float masterDb;
  float expect;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class EffectiveVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(EffectiveVolume, SourceTimesMuteTimesGroups) {
  const VolumeCase& c = GetParam();
  World world;
  AudioMixer mixer;
  auto master = mixer.AddGroup("Master");
  // Sfx feeds into Master, so a sound sent to Sfx takes the gain of both groups.
  auto sfx = mixer.AddGroup("Sfx", master);
  master->SetVolume(c.masterDb);
  sfx->SetVolume(c.groupDb);
  sfx->SetMuted(c.groupMuted);
  AudioSource* s = MakeSource("speaker", Clip("tone", 1.0f));
  s->SetOutputAudioMixerGroup(sfx);
  s->SetVolume(c.volume);
  s->SetMute(c.mute);
  s->Play();
  // No frame has to run first. A muted source is still listed, with volume 0, so one entry is
  // right for all the cases.
  ASSERT_EQ(AudioMixerReport::Playing().size(), 1u);
  EXPECT_NEAR(AudioMixerReport::Playing()[0].volume, c.expect, 1e-4f);
}

// Decibels become a factor of 10^(dB/20): -6.0206 gives 0.5 and +20 gives 10. In
// both_groups_multiply that makes 1 * 0.5 * 10 = 5, so the result may go above 1. The limit of 1
// applies only to the source's own volume, which is why 3.0 becomes 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveVolume,
    ::testing::Values(VolumeCase{"plain", 0.5f, false, 0, false, 0, 0.5f},
                      VolumeCase{"clamped_above_one", 3.0f, false, 0, false, 0, 1.0f},
                      VolumeCase{"muted_source", 0.5f, true, 0, false, 0, 0.0f},
                      VolumeCase{"minus_6db_group", 1.0f, false, -6.0206f, false, 0, 0.5f},
                      VolumeCase{"both_groups_multiply", 1.0f, false, -6.0206f, false, 20, 5.0f},
                      VolumeCase{"minus_80db_is_silence", 1.0f, false, -80, false, 0, 0.0f},
                      VolumeCase{"muted_group", 1.0f, false, 0, true, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixer, GroupsRefuseRoutingLoops) {
  AudioMixer mixer;
  auto master = mixer.AddGroup("Master");
  auto music = mixer.AddGroup("Music", master);
  // Names are unique within a mixer: adding one again returns the existing group and leaves its
  // parent alone.
  EXPECT_EQ(mixer.AddGroup("Music"), music);
  EXPECT_EQ(mixer.FindGroup("Music"), music);
  LogCapture cap;
  // Music already feeds Master, so this link would close a circle. The next call tries the
  // shortest loop, a group feeding itself.
  EXPECT_FALSE(master->SetParent(music));
  EXPECT_FALSE(master->SetParent(master));
  // A refused call leaves the routing as it was, so Master is still the top group.
  EXPECT_EQ(master->parent(), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "loop"), 2);
}

}  // namespace
