// Clip data: lazy and preloaded file clips, failures, the background queue and generated clips.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace engine::test;

namespace {

// 4 frames of 16-bit mono at 8 kHz: 0.5 ms.
std::string Tone() { return WavBytes(1, 1, 8000, 16, U16(0) + U16(16384) + U16(0) + U16(0xC000)); }

// The four 16-bit samples are 0, 16384, 0 and 0xC000, which is -16384 when read as signed.
TEST(AudioClip, FileClipLoadsLazilyAndUnloads) {
  World world;
  TempDir dir;
  auto clip = AudioClip::FromWavFile(dir.Write("tone.wav", Tone()));
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  // The count comes from the header alone: 8 data bytes at 2 bytes a frame make 4 frames, known
  // while no samples are in memory.
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4 / 8000.0f);
  EXPECT_TRUE(clip->data().empty());

  ASSERT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  // Samples are scaled by 1/32768, so 16384 becomes 0.5 and -16384 becomes -0.5. Both are exact in
  // a float, so plain equality works here.
  EXPECT_EQ(clip->data(), (std::vector<float>{0.0f, 0.5f, 0.0f, -0.5f}));

  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_TRUE(clip->data().empty());
  EXPECT_EQ(clip->samples(), 4);  // the header stays known

  // Unloading dropped the samples, so this load has to fetch them from the file again.
  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->data().size(), 4u);
}

TEST(AudioClip, PreloadReadsSamplesAtOnce) {
  World world;
  TempDir dir;
  // A name given here wins over the one taken from the file, which would be "tone".
  auto clip = AudioClip::FromWavFile(dir.Write("tone.wav", Tone()), "beep", {.preloadAudioData = true});
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->data().size(), 4u);
}

TEST(AudioClip, FileBrokenAfterImportFailsOnLoadAndCanRecover) {
  World world;
  TempDir dir;
  const std::string path = dir.Write("tone.wav", Tone());
  auto clip = AudioClip::FromWavFile(path);
  // The import has already succeeded with the whole file. Twenty bytes end inside the wave header,
  // so the later load finds neither a full format nor samples.
  dir.Write("tone.wav", Tone().substr(0, 20));
  LogCapture cap;
  EXPECT_FALSE(clip->LoadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
  EXPECT_EQ(cap.Count(LogLevel::Error, path), 1);

  // Failed is not final: with a whole file back at the same path, the same clip object loads.
  dir.Write("tone.wav", Tone());
  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
}

TEST(AudioClip, BackgroundClipsLoadOnePerFrame) {
  World world;
  TempDir dir;
  const AudioClipSettings background{.loadInBackground = true};
  auto a = AudioClip::FromWavFile(dir.Write("a.wav", Tone()), {}, background);
  auto b = AudioClip::FromWavFile(dir.Write("b.wav", Tone()), {}, background);
  auto dropped = AudioClip::FromWavFile(dir.Write("c.wav", Tone()), {}, background);
  // For a background clip, true means the request was queued, not that samples are ready. This
  // clip is queued first on purpose: if unloading left it in the queue, it would use up the first
  // frame and `a` would still be Loading after it.
  EXPECT_TRUE(dropped->LoadAudioData());
  EXPECT_TRUE(a->LoadAudioData());
  EXPECT_TRUE(b->LoadAudioData());
  EXPECT_TRUE(dropped->UnloadAudioData());  // leaves the queue without loading
  EXPECT_EQ(a->loadState(), AudioDataLoadState::Loading);

  world.RunFrame(0.1f);
  EXPECT_EQ(a->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(b->loadState(), AudioDataLoadState::Loading);
  // Requests are served in the order they were made, so `b` has to wait for this second frame.
  world.RunFrame(0.1f);
  EXPECT_EQ(b->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(dropped->loadState(), AudioDataLoadState::Unloaded);
}

TEST(AudioClip, QueuedClipGoesBackToUnloadedWhenItsWorldEnds) {
  TempDir dir;
  auto clip = AudioClip::FromWavFile(dir.Write("tone.wav", Tone()), {}, {.loadInBackground = true});
  {
    // The clip outlives this world, and no frame runs inside the block, so the request is still
    // waiting when the world is destroyed. Without the reset the clip would stay in Loading with
    // no queue to finish it.
    World world;
    clip->LoadAudioData();
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loading);
  }
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
}

TEST(AudioClip, GeneratedClipKeepsItsData) {
  World world;
  // 3 frames of 2 channels at 100 Hz: 0.03 s long, with 6 interleaved floats that start at zero.
  auto clip = AudioClip::Create("noise", 3, 2, 100);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_FLOAT_EQ(clip->length(), 0.03f);
  EXPECT_EQ(clip->data(), std::vector<float>(6, 0.0f));

  const std::vector<float> frame{0.5f, -0.5f};
  // The offset counts frames, not floats. One stereo frame at offset 2 fills the last two floats,
  // data()[4] and data()[5].
  EXPECT_TRUE(clip->SetData(frame, 2));
  EXPECT_FALSE(clip->SetData(frame, 3));  // past the last frame
  EXPECT_FALSE(clip->SetData(frame, -1));
  std::vector<float> out(2);
  EXPECT_TRUE(clip->GetData(out, 2));
  EXPECT_EQ(out, frame);

  EXPECT_FALSE(clip->UnloadAudioData());  // nowhere to reload from
  // Loading a clip that is already loaded succeeds and must leave the written samples as they are.
  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_EQ(clip->data()[4], 0.5f);
}

TEST(AudioClip, CreateRefusesBadSizes) {
  World world;
  struct Case {
    int samples, channels, frequency;
  };
  // Each case spoils one argument and keeps the other two valid, so each check has to work by
  // itself.
  for (Case c : {Case{0, 1, 100}, Case{10, 0, 100}, Case{10, 1, 0}, Case{-5, 1, 100}}) {
    LogCapture cap;
    EXPECT_EQ(AudioClip::Create("bad", c.samples, c.channels, c.frequency), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error, "bad"), 1);
  }
}

}  // namespace
