// The sound service: the player's settings, entries reused by name, clips loaded one at a time,
// the clip-play limit, the listener pause, music fades and the frame-rate readout.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/text.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/services/hud_fps.h"
#include "game/services/sound_manager.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

// One frame at 60 a second, so 60 calls make up 1 s and 30 make up half a second.
constexpr float kFrame = 1.0f / 60.0f;

// Mono 16-bit 22050 Hz silence of `seconds`.
std::string Wav(float seconds) {
  const int samples = static_cast<int>(22050 * seconds);
  // Each sample takes two bytes: 0.2 s is 4410 samples, or 8820 zero bytes.
  return test::WavBytes(1, 1, 22050, 16, std::string(static_cast<size_t>(samples) * 2, '\0'));
}

/// A content folder of its own (a few clips and tracks) over a preference store in a temporary folder.
struct Sounds : ::testing::Test {
  // Clips and preferences live in separate folders, so a test can swap its content without
  // touching the stored settings.
  test::TempDir content, data;
  // Optional so that NewRun can destroy the world and build another within one test.
  std::optional<World> world;
  std::vector<std::string> log;
  // The content folder in use, remembered so that NewRun can set it again after the reset.
  std::string root;

  void SetUp() override {
    ResetGameState();
    RegisterGameTypes();
    content.Write("SoundManager/Sounds/a.wav", Wav(0.2f));
    content.Write("SoundManager/Sounds/b.wav", Wav(0.2f));
    content.Write("SoundManager/Music/A.wav", Wav(1.0f));
    content.Write("SoundManager/Music/B.wav", Wav(1.0f));
    // Must be set before NewRun, which passes it to UseContent.
    root = content.Path().string();
    NewRun();
  }
  /// A fresh world (a new run of the game) over the same preference file.
  void NewRun() {
    // The old world goes first, so its objects are gone before the state they use is reset.
    world.reset();
    ResetGameState();
    UseContent(root);
    // The sink captures this fixture. Lines from earlier runs stay in log, so a test that needs a
    // clean record clears it itself.
    Log::SetSink([this](LogLevel, std::string_view m) { log.emplace_back(m); });
    // The same file is opened on every run, which is how settings saved in one run reach the next.
    // If it cannot be opened, the function returns before a world exists.
    auto store = PreferenceStore::Open(data.File("prefs.sqlite"));
    ASSERT_TRUE(store);
    Preferences::UseStore(std::move(store));
    world.emplace();
    // The listener pause is global, so one left by an earlier run would hold back pausable sounds
    // here.
    AudioListener::SetPause(false);
  }
  // The world is destroyed while the services are still set up. The store is replaced before the
  // data member, whose folder holds the file, is destroyed.
  void TearDown() override {
    world.reset();
    ResetGameState();
    Preferences::UseStore(nullptr);
    Content::ResetRoot();
    Resources::ClearCache();
  }
  // Clearing the cache makes the next load read from the new folder instead of returning an asset
  // kept from the old one.
  void UseContent(const std::string& folder) {
    root = folder;
    Content::SetRoot(folder);
    Resources::ClearCache();
  }
  SoundManager* MakeManager() { return GameObject::Create("SoundManager")->AddComponent<SoundManager>(); }
  void Run(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) world->RunFrame(dt);
  }
  // Matches part of any line logged since the fixture was set up or log was last cleared.
  bool Logged(std::string_view text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Loading also ends for a stopped entry or a missing clip, and the frame limit passes silently.
  // Callers that need the clip must check for it.
  void RunUntilLoaded(const std::shared_ptr<SMSound>& s, int limit = 30) {
    for (int i = 0; i < limit && s->IsLoading; ++i) Run(1);
  }
};

TEST_F(Sounds, PlayerSettingsComeFromThePreferences) {
  struct Case {
    const char* what;
    // An empty optional means the key is not written at all, which differs from a stored 0.
    std::optional<float> music, sound;
    std::optional<int> musicMute, soundMute;
    float expectMusic, expectSound;
    bool expectMusicMuted, expectSoundMuted;
  };
  // The last row stores a music volume of 0, which must be read as 0 and not replaced by the
  // default 1. Its mute value of 2 counts as off.
  const Case cases[] = {
      {"nothing stored", {}, {}, {}, {}, 1.0f, 1.0f, false, false},
      {"stored values", 0.25f, 0.5f, 1, 1, 0.25f, 0.5f, true, true},
      {"a mute other than 1 is off", 0.0f, 0.75f, 2, 0, 0.0f, 0.75f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the keys of the previous row, which an empty optional would otherwise leave in
    // place.
    Preferences::DeleteAll();
    if (c.music) Preferences::SetFloat("SM_MusicVolume", *c.music);
    if (c.sound) Preferences::SetFloat("SM_SoundVolume", *c.sound);
    if (c.musicMute) Preferences::SetInt("SM_MusicMute", *c.musicMute);
    if (c.soundMute) Preferences::SetInt("SM_SoundMute", *c.soundMute);
    // The values are stored before the new run, so its manager finds them as if an earlier session
    // had saved them.
    NewRun();
    MakeManager();
    EXPECT_FLOAT_EQ(SoundManager::GetMusicVolume(), c.expectMusic);
    EXPECT_FLOAT_EQ(SoundManager::GetSoundVolume(), c.expectSound);
    EXPECT_EQ(SoundManager::GetMusicMuted(), c.expectMusicMuted);
    EXPECT_EQ(SoundManager::GetSoundMuted(), c.expectSoundMuted);
    auto s = SoundManager::PlaySound("a");
    ASSERT_TRUE(s->IsValid);
    // The source volume equals the player's volume because this folder has no settings asset, so
    // the correction is 1, and the entry's own volume is untouched.
    EXPECT_FLOAT_EQ(s->Source->volume(), c.expectSound);
    EXPECT_EQ(s->Source->mute(), c.expectSoundMuted);
  }
}

TEST_F(Sounds, SettersSaveAndReachTheListedSources) {
  content.Write("SoundManagerSettings.json",
                R"({"type": "SoundManagerSettings", "data": {"SoundVolumeCorrection": 0.5}})");
  // The settings asset was written after SetUp had set the folder, so the folder is set again,
  // before the manager is made, to drop cached lookups.
  UseContent(content.Path().string());
  MakeManager();
  auto s = SoundManager::PlaySound("a");
  s->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(s->Source->volume(), 0.25f) << "player volume 1 x correction 0.5 x own 0.5";
  // The entry is already listed, so the setters must reach its source too. The volume becomes 0.8
  // x 0.5 x 0.5 = 0.2.
  SoundManager::SetSoundVolume(0.8f);
  SoundManager::SetSoundMuted(true);
  EXPECT_FLOAT_EQ(s->Source->volume(), 0.8f * 0.5f * 0.5f);
  EXPECT_TRUE(s->Source->mute());
  SoundManager::SetMusicMuted(true);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SM_SoundVolume"), 0.8f);
  EXPECT_EQ(Preferences::GetInt("SM_SoundMute"), 1);
  EXPECT_EQ(Preferences::GetInt("SM_MusicMute"), 1);
  // The music volume was never set in this test. The fallback of -1 would come back if the key
  // were missing, so reading 1 proves it was written.
  EXPECT_FLOAT_EQ(Preferences::GetFloat("SM_MusicVolume", -1), 1.0f) << "all four are written";
  NewRun();  // a new run reads them back
  MakeManager();
  EXPECT_FLOAT_EQ(SoundManager::GetSoundVolume(), 0.8f);
  EXPECT_TRUE(SoundManager::GetSoundMuted());
  EXPECT_TRUE(SoundManager::GetMusicMuted());
}

TEST_F(Sounds, MissingSettingsAssetWarnsAndUsesDefaults) {
  SoundManager* m = MakeManager();
  EXPECT_TRUE(Logged("SoundManagerSettings not founded resources. Using default settings"));
  const SoundManagerSettings& s = m->GetSettings();
  EXPECT_TRUE(s.AutoPause);
  EXPECT_FLOAT_EQ(s.MusicFadeTime, 2.0f);
  EXPECT_FLOAT_EQ(s.MusicVolumeCorrection, 1.0f);
  EXPECT_FLOAT_EQ(s.SoundVolumeCorrection, 1.0f);
}

TEST_F(Sounds, TheGameContentPlaysEveryTitleTheGameUses) {
  UseContent(SANDBOX_CONTENT_DIR);
  MakeManager();
  EXPECT_FALSE(Logged("not founded"));
  const SoundsTitles used[] = {SoundsTitles::appear, SoundsTitles::death, SoundsTitles::congrat,
                               SoundsTitles::wrong, SoundsTitles::clickSilent, SoundsTitles::showVictory,
                               SoundsTitles::money, SoundsTitles::getSpinWin};
  for (SoundsTitles t : used) {
    auto s = SoundManager::PlaySound(t);
    // These clips may need several frames to load, so the clip is checked only after the wait.
    RunUntilLoaded(s);
    ASSERT_TRUE(s->IsValid) << static_cast<int>(t);
    EXPECT_TRUE(s->Source->clip()) << "no clip for title " << static_cast<int>(t);
    ASSERT_TRUE(s->Source->outputAudioMixerGroup());
    EXPECT_EQ(s->Source->outputAudioMixerGroup()->name(), "Effects");
  }
  // The views' click is preloaded: it plays in the frame it is asked for.
  auto click = SoundManager::PlaySound("DM-CGS-19");
  EXPECT_FALSE(click->IsLoading);
  EXPECT_TRUE(click->Source->isPlaying());
  EXPECT_EQ(SoundManager::PlaySound(SoundsTitles::death), SoundManager::PlaySound(SoundsTitles::wrong))
      << "death and wrong share one clip, so one entry";
}

TEST_F(Sounds, BadNamesAndTitlesPlayNothing) {
  SoundManager* m = MakeManager();
  struct Case {
    const char* what;
    std::function<std::shared_ptr<SMSound>()> play;
    const char* message;
  };
  const Case cases[] = {
      {"empty name", [] { return SoundManager::PlaySound(std::string()); }, "Sound null or empty"},
      {"title without a clip", [] { return SoundManager::PlaySound(SoundsTitles::getHit); }, "no clip for sound title"},
      {"null clip", [] { return SoundManager::PlaySoundUI(std::shared_ptr<AudioClip>()); }, "Sound null or empty"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a message from an earlier one cannot satisfy the check.
    log.clear();
    auto s = c.play();
    // A refused request still returns an entry, marked invalid, so callers can chain calls on it
    // without a null check.
    ASSERT_TRUE(s) << c.what;
    EXPECT_FALSE(s->IsValid) << c.what;
    EXPECT_TRUE(Logged(c.message)) << c.what;
    s->SetVolume(0.5f).SetLooped(true).Set3D(true).Stop();  // an invalid entry still chains safely
  }
  EXPECT_TRUE(m->_sounds.empty());
}

TEST_F(Sounds, OneEntryPerNameReusedAcrossPlays) {
  SoundManager* m = MakeManager();
  auto first = SoundManager::PlaySound("a");
  RunUntilLoaded(first);
  ASSERT_TRUE(first->Source->isPlaying());
  // Three frames move the position to about 0.05 s of the 0.2 s clip, far enough to tell a restart
  // from a sound that goes on.
  Run(3);
  const float position = first->Source->time();
  EXPECT_GT(position, 0.0f);
  auto again = SoundManager::PlaySound("a");
  EXPECT_EQ(again, first);
  EXPECT_FLOAT_EQ(first->Source->time(), position) << "a sound still playing is not restarted";
  Run(30);  // past the 0.2 s clip
  ASSERT_FALSE(first->Source->isPlaying());
  EXPECT_TRUE(m->IsSoundFinished(*first));
  EXPECT_EQ(SoundManager::PlaySound("a"), first);
  EXPECT_TRUE(first->Source->isPlaying()) << "a finished sound plays again on the same source";
  EXPECT_EQ(m->_sounds.size(), 1u);
  // One entry means one child object with a source, and replaying must not add another.
  EXPECT_EQ(m->transform()->childCount(), 1);
}

TEST_F(Sounds, ClipsLoadOneAtATime) {
  SoundManager* m = MakeManager();
  auto a = SoundManager::PlaySound("a");
  auto b = SoundManager::PlaySound("b");
  // Both entries count as loading from the moment they are requested, but just one holds the
  // loading slot at a time.
  EXPECT_TRUE(a->IsLoading && b->IsLoading);
  bool aHadTheSlot = false;
  bool bLoadedBeforeA = false;
  // The state is read before each frame, so the first pass sees it as the two requests left it.
  for (int i = 0; i < 30 && (a->IsLoading || b->IsLoading); ++i) {
    EXPECT_FALSE(a->IsPossessedLoading && b->IsPossessedLoading) << "frame " << i;
    aHadTheSlot |= a->IsPossessedLoading;
    if (b->IsPossessedLoading && a->IsLoading) bLoadedBeforeA = true;
    Run(1);
  }
  // Guards the checks in the loop, which would also pass if no entry had ever held the slot.
  EXPECT_TRUE(aHadTheSlot);
  EXPECT_FALSE(bLoadedBeforeA) << "the second name waits until the first has loaded";
  EXPECT_FALSE(m->_loadingInProgress);
  EXPECT_TRUE(a->Source->clip() && b->Source->clip());
  EXPECT_TRUE(m->isSoundPlaying("b"));
}

TEST_F(Sounds, StoppingTheLoadingEntryFreesTheSlot) {
  SoundManager* m = MakeManager();
  auto a = SoundManager::PlaySound("a");
  auto b = SoundManager::PlaySound("b");
  // The first request takes the slot within the call, before any frame has run.
  ASSERT_TRUE(a->IsPossessedLoading);
  // Stopping has to give back both the entry's hold and the manager's flag. If either stayed set,
  // b would wait for a load that never ends.
  SoundManager::StopSound("a");
  EXPECT_FALSE(a->IsLoading);
  EXPECT_FALSE(a->IsPossessedLoading);
  EXPECT_FALSE(m->_loadingInProgress);
  RunUntilLoaded(b, 5);
  EXPECT_FALSE(b->IsLoading) << "the waiting entry takes the freed slot";
  EXPECT_TRUE(b->Source->isPlaying());
  EXPECT_FALSE(a->Source->clip());
  // The stopped entry never received a clip, so playing it has to start the load afresh.
  SoundManager::PlaySound("a");
  EXPECT_TRUE(a->IsLoading) << "playing a stopped load again restarts it";
}

TEST_F(Sounds, MissingClipStaysListedAndIsLookedForAgain) {
  SoundManager* m = MakeManager();
  auto s = SoundManager::PlaySound("nothing_here");
  RunUntilLoaded(s);
  EXPECT_FALSE(s->IsLoading);
  EXPECT_FALSE(s->Source->clip());
  EXPECT_FALSE(m->isSoundPlaying("nothing_here"));
  content.Write("SoundManager/Sounds/nothing_here.wav", Wav(0.2f));
  // The clip appears on disk after a failed lookup, so the cache is cleared to make the next one
  // read the folder again.
  Resources::ClearCache();
  EXPECT_EQ(SoundManager::PlaySound("nothing_here"), s);
  EXPECT_TRUE(s->IsLoading);
  RunUntilLoaded(s);
  EXPECT_TRUE(s->Source->clip());
  EXPECT_EQ(m->_sounds.size(), 1u);
}

TEST_F(Sounds, DelayedPlaysCountTheirOwnKindOfTime) {
  struct Case {
    bool pausable;
    float timeScale;
    bool playsWithinHalfASecond;
  };
  // Pausable delays run on game time, so a stopped game holds them; interface delays do not.
  const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pausable " << c.pausable << ", time scale " << c.timeScale);
    // A new run for each case leaves no entry or pending delay from the one before.
    NewRun();
    SoundManager* m = MakeManager();
    SoundManager::LoadSound("a");  // registered, so the play starts in the frame it is due
    Time::SetTimeScale(c.timeScale);
    SoundManager::PlaySoundWithDelay("a", 0.25f, c.pausable);
    // Ten frames are about 0.17 s, short of the 0.25 s delay. The twenty after them bring it to
    // 0.5 s.
    Run(10);
    EXPECT_TRUE(m->_sounds.empty()) << "not before the delay";
    Run(20);
    EXPECT_EQ(!m->_sounds.empty(), c.playsWithinHalfASecond);
    // Restores normal time, so the stopped clock does not reach the next case.
    Time::SetTimeScale(1);
  }
}

TEST_F(Sounds, LoadedSoundsPlayAtOnceUntilUnloaded) {
  SoundManager* m = MakeManager();
  SoundManager::LoadSound("a");
  SoundManager::LoadSound("missing");
  EXPECT_EQ(m->_preloadedClips.count("a"), 1u);
  EXPECT_EQ(m->_preloadedClips.count("missing"), 0u) << "a clip that is not there is not registered";
  auto a = SoundManager::PlaySound("a");
  EXPECT_FALSE(a->IsLoading);
  EXPECT_TRUE(a->Source->isPlaying());
  SoundManager::UnloadSound("a", false);
  EXPECT_EQ(m->_preloadedClips.count("a"), 0u);
  // Registered by hand with a count of 2 in place of the one LoadSound would make, so that an
  // unforced unload has a reason to keep it.
  m->_preloadedClips["b"] = {Resources::Load<AudioClip>("SoundManager/Sounds/b"), 2};
  SoundManager::UnloadSound("b", false);
  EXPECT_EQ(m->_preloadedClips.count("b"), 1u) << "a clip in wider use stays unless forced";
  SoundManager::UnloadSound("b", true);
  EXPECT_EQ(m->_preloadedClips.count("b"), 0u);
}

TEST_F(Sounds, ClipPlaysStopAtSeventeenEntries) {
  SoundManager* m = MakeManager();
  std::vector<std::shared_ptr<AudioClip>> clips;
  // One clip more than the limit allows. No frame runs in this test, so none of the sounds can
  // finish and all seventeen entries stay listed.
  for (int i = 0; i < 18; ++i) clips.push_back(AudioClip::Create("clip" + std::to_string(i), 22050, 1, 22050));
  for (int i = 0; i < 17; ++i) {
    auto s = SoundManager::PlaySoundUI(clips[static_cast<size_t>(i)]);
    ASSERT_TRUE(s->IsValid) << "entry " << i;
    EXPECT_TRUE(s->Source->isPlaying());
    EXPECT_EQ(s->Source->gameObject()->name(), "Sound: clip" + std::to_string(i));
  }
  EXPECT_FALSE(Logged("Too much sounds"));
  // With seventeen entries listed, a clip that has none yet gets an invalid entry and the list
  // does not grow.
  auto over = SoundManager::PlaySoundPlaySound(clips[17]);
  EXPECT_FALSE(over->IsValid);
  EXPECT_TRUE(Logged("Too much sounds"));
  EXPECT_EQ(m->_sounds.size(), 17u);
  // The limit applies to new entries, so a clip that already has one is still accepted. Index 3
  // matches because entries are kept in the order they were made.
  EXPECT_EQ(SoundManager::PlaySoundUI(clips[3]), m->_sounds[3]) << "a clip already listed reuses its entry";
}

TEST_F(Sounds, AutoPauseFollowsTheTimeScale) {
  struct Case {
    float timeScale;
    bool paused;
  };
  // The limit lies between the two middle values: 0.05 pauses, while 0.1 already counts as
  // running.
  const Case cases[] = {{0.05f, true}, {0.0f, true}, {0.1f, false}, {1.0f, false}};
  MakeManager();
  auto game = SoundManager::PlaySound("a");
  auto ui = SoundManager::PlaySoundUI("b");
  RunUntilLoaded(game);
  RunUntilLoaded(ui);
  // The clips last 0.2 s, so without looping they would end during the cases and a stopped
  // position would look like a pause.
  game->SetLooped(true);
  ui->SetLooped(true);
  for (const Case& c : cases) {
    Time::SetTimeScale(c.timeScale);
    // One frame lets the manager see the new time scale before the positions are sampled.
    Run(1);
    EXPECT_EQ(AudioListener::pause(), c.paused) << "time scale " << c.timeScale;
    const float gameAt = game->Source->time(), uiAt = ui->Source->time();
    Run(2);
    // Compared exactly, because a paused source must not move at all over the two frames.
    EXPECT_EQ(game->Source->time() == gameAt, c.paused) << "pausable sound, time scale " << c.timeScale;
    EXPECT_NE(ui->Source->time(), uiAt) << "interface sounds ignore the pause";
  }
  Time::SetTimeScale(1);
  Run(1);
  SoundManager::Pause();
  EXPECT_FALSE(AudioListener::pause()) << "manual pause does nothing while the pause is automatic";
  // The listener is not paused at this point, so it is the stop itself that silences the game
  // sound, and the interface sound has to survive it.
  SoundManager::StopAllPausableSounds();
  EXPECT_FALSE(game->Source->isPlaying());
  EXPECT_TRUE(ui->Source->isPlaying());
}

TEST_F(Sounds, MusicFadesOnUnscaledTime) {
  SoundManager* m = MakeManager();
  // Game time stands still until the end of the test, so a fade that counted scaled time would
  // never move.
  Time::SetTimeScale(0);
  SoundManager::PlayMusic("A");
  ASSERT_TRUE(m->_music);
  AudioSource* a = m->_music->Source.Get();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->loop());
  EXPECT_TRUE(a->ignoreListenerPause());
  EXPECT_FLOAT_EQ(a->volume(), 0.0f);
  Run(60);  // 1 s of the 2 s fade, with the game's time stopped
  EXPECT_NEAR(a->volume(), 0.5f, 0.02f);
  // 121 frames in total, one more than the 120 of the 2 s fade, to allow for rounding in the
  // summed time.
  Run(61);
  EXPECT_FLOAT_EQ(a->volume(), 1.0f);
  EXPECT_FALSE(m->_music->FadingIn);

  SoundManager::PlayMusic("B");
  AudioSource* b = m->_music->Source.Get();
  ASSERT_NE(a, b);
  // The replaced track leaves _music and moves to this list, where it keeps playing while it
  // fades.
  ASSERT_EQ(m->_musicFadingsOut.size(), 1u);
  Run(60);
  EXPECT_NEAR(a->volume(), 0.5f, 0.02f) << "the old track fades out";
  EXPECT_NEAR(b->volume(), 0.5f, 0.02f) << "while the new one fades in";
  SoundManager::PlayMusic("B");
  EXPECT_EQ(m->_music->Source.Get(), b) << "the current track is not restarted";
  // The source is about to be destroyed. The reference then reads as null, whereas the raw pointer
  // a would dangle.
  Ref<AudioSource> oldTrack(a);
  Run(61);
  EXPECT_FALSE(oldTrack.Get()) << "a faded-out track is destroyed";
  EXPECT_TRUE(m->_musicFadingsOut.empty());

  SoundManager::StopMusic();
  SoundManager::PlayMusic("A");
  // Half a second leaves the 2 s fade unfinished, at about a quarter of the volume, so the new
  // volume arrives in the middle of it.
  Run(30);
  SoundManager::SetMusicVolume(0.4f);
  EXPECT_FALSE(m->_music->FadingIn) << "a new volume ends the fade-in";
  EXPECT_FLOAT_EQ(m->_music->Source->volume(), 0.4f);
  Time::SetTimeScale(1);
}

TEST_F(Sounds, OnlyTheRegisteredInstanceCounts) {
  SoundManager* first = MakeManager();
  GameObject* second = GameObject::Create("SoundManager2");
  second->AddComponent<SoundManager>();
  // The duplicate is gone after this frame. Its removal must not clear the instance that the first
  // manager registered.
  Run(1);
  EXPECT_EQ(SoundManager::Instance.Get(), first);
  EXPECT_TRUE(SoundManager::IsValid()) << "the duplicate's own destruction leaves the service running";
  Object::Destroy(first->gameObject());
  Run(1);
  EXPECT_FALSE(SoundManager::IsValid());
  // With no manager left, a play request still returns an entry, marked invalid, and not a null
  // pointer.
  EXPECT_FALSE(SoundManager::PlaySound("a")->IsValid);
}

// Uses no fixture, so the test resets the game state itself at both ends.
TEST(HudFps, AveragesOverTheIntervalAndSkipsEmptyFrames) {
  ResetGameState();
  RegisterGameTypes();
  World world;
  GameObject* go = GameObject::Create("FPS");
  auto* text = go->AddComponent<RichText>();
  auto* hud = go->AddComponent<HUDFPS>();
  hud->updateInterval = 0.1f;
  world.RunFrame(kFrame);  // Start finds the text
  ASSERT_EQ(hud->text.Get(), text);
  // The frame above has already been counted, so the counters are set by hand to start a full
  // interval of 0.1 s.
  hud->accum = 0;
  hud->frames = 0;
  hud->timeleft = 0.1f;
  text->SetText("");
  // The rate is the time scale divided by the frame time, so a frame of zero length cannot be
  // counted.
  hud->Tick(0, 1);
  EXPECT_EQ(hud->frames, 0) << "a frame of no time is skipped";
  // Four ticks make 0.08 s and leave the text empty. The fifth completes the interval, and 1 /
  // 0.02 gives 50.
  for (int i = 0; i < 4; ++i) hud->Tick(0.02f, 1);
  EXPECT_EQ(text->text(), "");
  hud->Tick(0.02f, 1);
  EXPECT_EQ(text->text(), "50.00 FPS");
  EXPECT_EQ(hud->frames, 0);
  // At half speed the same ticks count 0.5 / 0.02 = 25 each.
  for (int i = 0; i < 5; ++i) hud->Tick(0.02f, 0.5f);
  EXPECT_EQ(text->text(), "25.00 FPS");
  hud->debuggg = false;
  // Longer ticks would read 40 if the display were still on, so an unchanged 25 shows that nothing
  // was written.
  for (int i = 0; i < 5; ++i) hud->Tick(0.025f, 1);
  EXPECT_EQ(text->text(), "25.00 FPS") << "no readout when switched off";
  ResetGameState();
}

}  // namespace
