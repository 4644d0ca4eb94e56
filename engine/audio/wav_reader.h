#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace engine {

/// How samples are stored in a wave file.
enum class WavSampleFormat { Pcm8, Pcm16, Float32 };

/// What the header of a wave file says, and where its samples are.
struct WavInfo {
  WavSampleFormat format = WavSampleFormat::Pcm16;
  int channels = 0;
  int frequency = 0;
  /// Sample frames (one sample per channel each).
  int frames = 0;
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;
};

/// Reads the chunks of a RIFF/WAVE stream of `streamBytes` bytes up to the sample data.
/// Accepts 8-bit and 16-bit PCM and 32-bit float; false with `error` set on anything else.
bool ReadWavInfo(std::istream& in, uint64_t streamBytes, WavInfo& info, std::string& error);

/// Reads the samples `info` points at, interleaved and scaled to -1..1.
bool ReadWavSamples(std::istream& in, const WavInfo& info, std::vector<float>& samples, std::string& error);

/// Opens a wave file and reads its header, and its samples too when `samples` is not null.
bool ReadWavFile(const std::filesystem::path& path, WavInfo& info, std::vector<float>* samples, std::string& error);

}  // namespace engine
