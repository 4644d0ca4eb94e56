// Clips and mixers by resource path, and audio components read from scenes and templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace engine::test;

namespace {

// 8 frames of 16-bit mono at 8 kHz: 1 ms.
std::string Tone() {
  // Samples alternate between 0 and 8192, and each takes 2 bytes, so the data part is 16 bytes
  // long.
  std::string data;
  for (int i = 0; i < 8; ++i) data += U16(static_cast<uint16_t>(i % 2 ? 8192 : 0));
  return WavBytes(1, 1, 8000, 16, data);
}

// Parents come before their children. Only Effects carries the mute itself; Steps, below it, has
// no setting of its own, so a test can tell an inherited mute from a stored one.
const char* kMixer = R"({ "groups": [
  { "name": "Master" },
  { "name": "Music", "parent": "Master", "volume": -6 },
  { "name": "Effects", "parent": "Master", "muted": true },
  { "name": "Steps", "parent": "Effects" } ] })";

/// A content folder of its own: a clip, a mixer, and whatever files a test adds.
class AudioAssetsTest : public testing::Test {
 protected:
  // Every test reuses the same resource paths in a different folder, so the cache is emptied here.
  // Otherwise a clip or mixer kept from an earlier test could answer for the files just written.
  void SetUp() override {
    RegisterAudioTypes();
    Write("Sounds/Tone.wav", Tone());
    Write("Sounds/Mixer.mixer.json", kMixer);
    Content::SetRoot(dir_.Path().string());
    Resources::ClearCache();
  }
  // Runs before the fixture's members are destroyed, so the cached assets are let go while the
  // folder and the world still exist.
  void TearDown() override { Resources::ClearCache(); }

  // Takes a path with its extension, relative to the content root, while Resources::Load takes the
  // same path without it: "Sounds/Tone.wav" is loaded as "Sounds/Tone".
  void Write(const std::string& relative, const std::string& bytes) const { dir_.Write(relative, bytes); }
  std::string File(const std::string& relative) const { return dir_.File(relative); }

  // Declared before world_, so it is destroyed after it: the folder outlives the world.
  TempDir dir_;
  World world_;
};

TEST_F(AudioAssetsTest, ClipLoadsByPathWithItsSamplesAndIsShared) {
  auto clip = Resources::Load<AudioClip>("Sounds/Tone");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "Tone");
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 8);
  EXPECT_TRUE(clip->isLoaded()) << "content clips come with their samples";
  // Sample 1 is an odd one, stored as 8192, and 8192 / 32768 = 0.25.
  EXPECT_FLOAT_EQ(clip->data()[1], 0.25f);
  // Compares pointers, not contents: a second load must give back the very same clip.
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Tone"), clip);

  // Even with the clip already loaded, an asynchronous request is not done on return. It finishes
  // as frames run, here within two, and must then hand out the shared clip.
  auto request = Resources::LoadAsync<AudioClip>("Sounds/Tone");
  EXPECT_FALSE(request->isDone());
  for (int i = 0; i < 2; ++i) world_.RunFrame(0.016f);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->succeeded());
  EXPECT_EQ(request->asset(), clip);
}

TEST_F(AudioAssetsTest, BrokenFilesNameTheFileAndGiveNone) {
  // Even the smallest WAV header of this kind takes 44 bytes, so 30 bytes end before the first
  // sample.
  Write("Sounds/Cut.wav", Tone().substr(0, 30));
  Write("Sounds/Text.wav", "not a wave file at all");
  std::string badData = Tone();
  // The header now claims 4000 bytes of samples where only 16 follow.
  PutU32(badData, kDataSize, 4000);  // more samples than the file holds
  Write("Sounds/Short.wav", badData);
  // Each mixer breaks one rule: JSON that ends early, no "groups" list, a parent that no group
  // defines, a name used twice, a group without a name, and a volume that is not a number. The
  // path is what gets loaded; the file is what the error must name.
  const struct {
    const char* path;
    const char* file;
    std::string text;
  } broken[] = {
      {"Sounds/Syntax", "Sounds/Syntax.mixer.json", R"({ "groups": [ )"},
      {"Sounds/NoGroups", "Sounds/NoGroups.mixer.json", R"({ "busses": [] })"},
      {"Sounds/Orphan", "Sounds/Orphan.mixer.json", R"({ "groups": [ { "name": "Music", "parent": "Master" } ] })"},
      {"Sounds/Twice", "Sounds/Twice.mixer.json", R"({ "groups": [ { "name": "A" }, { "name": "A" } ] })"},
      {"Sounds/Nameless", "Sounds/Nameless.mixer.json", R"({ "groups": [ { "volume": 1 } ] })"},
      {"Sounds/LoudText", "Sounds/LoudText.mixer.json", R"({ "groups": [ { "name": "A", "volume": "loud" } ] })"},
  };
  for (const auto& b : broken) Write(b.file, b.text);

  for (const char* clip : {"Cut", "Text", "Short"}) {
    SCOPED_TRACE(clip);
    // A new capture for each file keeps the counts apart, so one file's error can't make up for
    // another's silence.
    LogCapture cap;
    EXPECT_EQ(Resources::Load<AudioClip>(std::string("Sounds/") + clip), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    // Together with the total of one above, this proves that the single error is the one holding
    // the full file path.
    EXPECT_EQ(cap.Count(LogLevel::Error, File(std::string("Sounds/") + clip + ".wav")), 1);
  }
  for (const auto& b : broken) {
    SCOPED_TRACE(b.path);
    LogCapture cap;
    EXPECT_EQ(Resources::Load<AudioMixer>(b.path), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, File(b.file)), 1);
  }
  LogCapture cap;
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Nowhere"), nullptr);
  // With no file to point to, the error names the resource path that was asked for.
  EXPECT_EQ(cap.Count(LogLevel::Error, "Sounds/Nowhere"), 1);
  EXPECT_TRUE(Resources::Load<AudioClip>("Sounds/Tone")) << "the good clip still loads";
}

TEST_F(AudioAssetsTest, MixerGroupsAreFoundByNameAndPath) {
  auto mixer = Resources::Load<AudioMixer>("Sounds/Mixer");
  ASSERT_TRUE(mixer);
  EXPECT_EQ(mixer->name(), "Mixer");
  auto music = mixer->FindGroup("Music");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->path(), "Master/Music");
  EXPECT_EQ(mixer->FindGroup("Master/Music"), music);
  EXPECT_EQ(mixer->FindGroup("Master/Effects/Steps"), mixer->FindGroup("Steps"));
  EXPECT_EQ(mixer->FindGroup("Effects/Steps"), nullptr) << "a path starts at the top group";
  EXPECT_EQ(mixer->FindGroup("Mus"), nullptr);
  // Master sets no volume, so only Music's own -6 dB counts: 10^(-6/20), about 0.501.
  EXPECT_NEAR(music->linearVolume(), DecibelsToLinear(-6), 1e-6f);
  EXPECT_EQ(mixer->FindGroup("Steps")->linearVolume(), 0.0f) << "its parent is muted";

  std::vector<std::string> under;
  // The result holds the named group itself and then what lies below it. The comparison depends on
  // that order, parent first.
  for (const auto& g : mixer->FindMatchingGroups("Master/Effects")) under.push_back(g->name());
  EXPECT_EQ(under, (std::vector<std::string>{"Effects", "Steps"}));
  EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 4u);
  EXPECT_TRUE(mixer->FindMatchingGroups("Master/Eff").empty()) << "matches whole names only";
}

TEST_F(AudioAssetsTest, SourceFromASceneKeepsItsFieldsAndSoDoesItsCopy) {
  // A leading "@" marks a reference to a resource path. A mixer group needs two parts, the mixer
  // and the group inside it. The "enabled" flag stands beside "type", not among the fields.
  Write("Scenes/Room.json", R"({ "name": "Room", "objects": [
    { "name": "Ears", "components": [ { "type": "AudioListener", "enabled": false } ] },
    { "name": "Speaker", "components": [ { "type": "AudioSource", "fields": {
      "clip": "@Sounds/Tone",
      "outputAudioMixerGroup": { "mixer": "@Sounds/Mixer", "group": "Master/Music" },
      "volume": 0.25, "pitch": 1.5, "mute": true, "loop": true, "playOnAwake": false, "priority": 7,
      "spatialBlend": 0.75, "ignoreListenerPause": true } } ] } ] })");
  LogCapture cap;
  ASSERT_TRUE(SceneManager::LoadScene("Room").IsValid());
  EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << "every field is known";
  GameObject* ears = GameObject::Find("Ears");
  ASSERT_TRUE(ears && ears->GetComponent<AudioListener>());
  EXPECT_FALSE(ears->GetComponent<AudioListener>()->enabled());

  AudioSource* original = GameObject::Find("Speaker")->GetComponent<AudioSource>();
  ASSERT_TRUE(original);
  // Instantiating a component returns the matching component on the copy, so both sources can go
  // through the same checks.
  AudioSource* copy = Instantiate(original);
  ASSERT_TRUE(copy);
  // The scene names the group by full path and this line by bare name; both must end at the same
  // object, which also requires the mixer to be shared.
  auto music = Resources::Load<AudioMixer>("Sounds/Mixer")->FindGroup("Music");
  for (AudioSource* s : {original, copy}) {
    SCOPED_TRACE(s->gameObject()->name());
    ASSERT_TRUE(s->clip());
    EXPECT_EQ(s->clip()->name(), "Tone");
    EXPECT_EQ(s->outputAudioMixerGroup(), music);
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_TRUE(s->mute());
    EXPECT_TRUE(s->loop());
    EXPECT_FALSE(s->playOnAwake());
    // Follows from playOnAwake being false, for the loaded source and for the copy alike.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->priority(), 7);
    EXPECT_FLOAT_EQ(s->spatialBlend(), 0.75f);
    EXPECT_TRUE(s->ignoreListenerPause());
  }
  EXPECT_EQ(copy->clip(), original->clip()) << "copies share the clip";
}

// Neither the clip nor the group comes from a file, so a copy that looked its references up by
// resource path would lose them. The pointers themselves have to carry over.
TEST_F(AudioAssetsTest, ACopyKeepsAClipAndGroupGivenInCode) {
  auto clip = AudioClip::Create("Generated", 100, 1, 8000);
  auto mixer = std::make_shared<AudioMixer>();
  auto group = mixer->AddGroup("Voices");
  GameObject* go = GameObject::Create("Talker");
  auto* source = go->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetClip(clip);
  source->SetOutputAudioMixerGroup(group);
  AudioSource* copy = Instantiate(source);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->clip(), clip);
  EXPECT_EQ(copy->outputAudioMixerGroup(), group);
}

TEST_F(AudioAssetsTest, TemplateSourcePlaysItsStoredClipOnAwake) {
  // The template leaves playOnAwake out, so the test relies on it being on by default. Looping
  // matters too: the clip lasts 1 ms and the frame 16 ms, so a single pass would be over before
  // the check.
  Write("Templates/Alarm.json", R"({ "name": "Alarm", "components": [ { "type": "AudioSource", "fields": {
    "clip": "@Sounds/Tone", "loop": true } } ] })");
  auto alarm = Resources::Load<Template>("Templates/Alarm");
  ASSERT_TRUE(alarm);
  GameObject* copy = Instantiate(alarm);
  ASSERT_TRUE(copy);
  world_.RunFrame(0.016f);
  const auto playing = AudioMixerReport::Playing();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].clipName, "Tone");
  EXPECT_TRUE(playing[0].audible);
}

TEST_F(AudioAssetsTest, StoredNumbersOutOfRangeAreKeptInRangeWithAWarning) {
  const struct {
    const char* field;
    const char* value;
    // Returns float for every field so that the integer priority can share the table with the
    // others.
    std::function<float(const AudioSource&)> read;
    float expected;
  } cases[] = {
      {"volume", "2.5", [](const AudioSource& s) { return s.volume(); }, 1.0f},
      {"pitch", "-7", [](const AudioSource& s) { return s.pitch(); }, -3.0f},
      {"spatialBlend", "-0.5", [](const AudioSource& s) { return s.spatialBlend(); }, 0.0f},
      {"priority", "300", [](const AudioSource& s) { return static_cast<float>(s.priority()); }, 256.0f},
  };
  // Numbers the templates Odd0 to Odd3, because a repeated path could return the cached template
  // of the case before.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string path = "Templates/Odd" + std::to_string(n++);
    // The value goes in without quotes, so it is read as a JSON number: the first case gives
    // "volume": 2.5.
    Write(path + ".json", std::string(R"({ "name": "Odd", "components": [ { "type": "AudioSource", "fields": { ")") +
                              c.field + "\": " + c.value + " } } ] }");
    LogCapture cap;
    GameObject* copy = Instantiate(Resources::Load<Template>(path));
    ASSERT_TRUE(copy);
    // Values move to the nearest limit: 2.5 becomes 1, -7 becomes -3, -0.5 becomes 0 and 300
    // becomes 256.
    EXPECT_FLOAT_EQ(c.read(*copy->GetComponent<AudioSource>()), c.expected);
    EXPECT_EQ(cap.Count(LogLevel::Warning, c.field), 1);
  }
}

TEST_F(AudioAssetsTest, MissingClipOrGroupIsNamedAndTheSourceStaysUsable) {
  // Two different failures: the clip has no file at all, while the mixer loads but holds no group
  // called Voices.
  Write("Templates/Lost.json", R"({ "name": "Lost", "components": [ { "type": "AudioSource", "fields": {
    "clip": "@Sounds/Gone", "outputAudioMixerGroup": { "mixer": "@Sounds/Mixer", "group": "Voices" } } } ] })");
  LogCapture cap;
  GameObject* copy = Instantiate(Resources::Load<Template>("Templates/Lost"));
  // Unresolved references leave null fields but don't stop the object from being made.
  ASSERT_TRUE(copy);
  auto* source = copy->GetComponent<AudioSource>();
  EXPECT_EQ(source->clip(), nullptr);
  EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Sounds/Gone"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Voices"), 1);
  // A clip set later must play as usual, so the failed load leaves nothing behind that blocks the
  // source.
  source->SetClip(Resources::Load<AudioClip>("Sounds/Tone"));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
