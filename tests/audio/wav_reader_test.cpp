// Wave parsing: the sample formats we read, and broken files turning into failed clips.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace engine::test;

namespace {

// SANDBOX_CONTENT_DIR is a macro that has to expand to a string, or this does not compile.
std::string Fixture(const std::string& name) { return std::string(SANDBOX_CONTENT_DIR) + "/Tests/Audio/" + name; }

// What a fixture file must decode to. `samples` is interleaved, so it holds frames * channels
// values: 2 stereo frames make 4 floats.
struct FixtureCase {
  const char* file;
  WavSampleFormat format;
  int channels, frequency, frames;
  std::vector<float> samples;
};
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class WavFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(WavFixtures, HeaderAndSamplesMatchTheFile) {
  const FixtureCase& c = GetParam();
  WavInfo info;
  std::vector<float> samples;
  std::string error;
  // Stops the test on failure, since the checks below would only compare values that were never
  // filled in.
  ASSERT_TRUE(ReadWavFile(Fixture(c.file), info, &samples, error)) << error;
  EXPECT_EQ(info.format, c.format);
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.frequency, c.frequency);
  EXPECT_EQ(info.frames, c.frames);
  // Has to be an ASSERT: the loop below indexes c.samples by the size of the other vector.
  ASSERT_EQ(samples.size(), c.samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_FLOAT_EQ(samples[i], c.samples[i]) << "sample " << i;
}

// 8-bit samples are unsigned around 128, so byte 255 gives 127/128 and byte 0 gives -1. 16-bit
// samples are divided by 32768, so the largest one stays just below 1. Float samples pass through
// unscaled.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavFixtures,
    ::testing::Values(
        FixtureCase{"pcm8_mono.wav", WavSampleFormat::Pcm8, 1, 8000, 4, {0.0f, 127 / 128.0f, -1.0f, -0.5f}},
        // Has an odd-sized chunk before the data, so chunk padding is exercised.
        FixtureCase{"pcm16_stereo.wav", WavSampleFormat::Pcm16, 2, 22050, 2, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        FixtureCase{"float32_mono.wav", WavSampleFormat::Float32, 1, 44100, 3, {0.25f, -0.75f, 1.0f}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the part from
      // the dot on is cut off.
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

TEST(WavReader, ExtensibleFormatUsesItsSubFormat) {
  // cbSize 22, valid bits, channel mask, then a sub-format id starting with the float tag.
  std::string tail = U16(22) + U16(32) + U32(4) + U16(3) + std::string(14, '\x01');
  // The tag 0xFFFE only says that the real format is in the sub-format id, so Float32 can come
  // from nowhere but the 3 in `tail`. 8 data bytes at 4 bytes a frame make 2 frames.
  std::string bytes = WavBytes(0xFFFE, 1, 48000, 32, std::string(8, '\0'), tail);
  std::istringstream in(bytes);
  WavInfo info;
  std::string error;
  ASSERT_TRUE(ReadWavInfo(in, bytes.size(), info, error)) << error;
  EXPECT_EQ(info.format, WavSampleFormat::Float32);
  EXPECT_EQ(info.frames, 2);
}

// A way to build a broken file and a piece of the message it must cause. The bytes come from a
// function, so each test builds its own when it runs.
struct BrokenCase {
  const char* name;
  std::function<std::string()> bytes;
  const char* why;  // part of the logged reason
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// A valid file with 4 frames of 16-bit mono. The broken cases start from it, so the damage they
// add is the only thing wrong.
std::string Good() { return WavBytes(1, 1, 8000, 16, std::string(8, '\x10')); }
std::string With(std::function<void(std::string&)> edit) {
  std::string s = Good();
  edit(s);
  return s;
}

class BrokenWav : public ::testing::TestWithParam<BrokenCase> {};

// A broken file still gives a clip object, in the Failed state and with length 0, so callers get
// something they can query instead of null.
TEST_P(BrokenWav, GivesFailedClipAndOneLineNamingTheFile) {
  const BrokenCase& c = GetParam();
  World world;
  TempDir dir;
  const std::string path = dir.Write(std::string(c.name) + ".wav", c.bytes());
  LogCapture cap;
  auto clip = AudioClip::FromWavFile(path);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
  EXPECT_EQ(clip->length(), 0.0f);
  // One error in total, one with the path and one with the reason: together these prove that a
  // single line carries both.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, path), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1) << cap.Entries().at(0).message;
}

// partial_frame claims 7 bytes, which is 3.5 frames of 2 bytes. data_past_end claims 100 bytes
// where 8 exist. bits_24 and no_channels also change the block size, to 3 and 0, so that it agrees
// with the other fields and the error is about the intended fault. block_mismatch does the
// opposite and changes the block size alone, to 4 instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWav,
    ::testing::Values(
        BrokenCase{"empty", [] { return std::string(); }, "too short"},
        BrokenCase{"garbage", [] { return std::string("this is not a sound at all, only text"); }, "not a RIFF/WAVE"},
        BrokenCase{"cut_in_half", [] { return Good().substr(0, 30); }, "truncated"},
        BrokenCase{"data_past_end", [] { return With([](auto& s) { PutU32(s, kDataSize, 100); }); }, "runs past"},
        BrokenCase{"partial_frame", [] { return With([](auto& s) { PutU32(s, kDataSize, 7); }); }, "whole number"},
        BrokenCase{"no_data_chunk", [] { return With([](auto& s) { s.replace(kDataId, 4, "junk"); }); }, "no sample data"},
        BrokenCase{"bits_24",
                   [] { return With([](auto& s) { PutU16(s, kBits, 24); PutU16(s, kBlockAlign, 3); }); },
                   "unsupported"},
        BrokenCase{"float_16_bits", [] { return With([](auto& s) { PutU16(s, kTag, 3); }); }, "unsupported"},
        BrokenCase{"block_mismatch", [] { return With([](auto& s) { PutU16(s, kBlockAlign, 4); }); }, "block size"},
        BrokenCase{"no_channels",
                   [] { return With([](auto& s) { PutU16(s, kChannels, 0); PutU16(s, kBlockAlign, 0); }); },
                   "no channels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavReader, MissingFileGivesFailedClip) {
  World world;
  LogCapture cap;
  const std::string path = Fixture("no_such_sound.wav");
  auto clip = AudioClip::FromWavFile(path, "ghost");
  // A missing file is treated like a broken one: the clip exists, keeps the name it was given and
  // reports Failed.
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
  EXPECT_EQ(clip->name(), "ghost");
  // Counted before the load below, so the number covers the import alone.
  EXPECT_EQ(cap.Count(LogLevel::Error, path), 1);
  EXPECT_FALSE(clip->LoadAudioData());
}

}  // namespace
