/*
 * Decodes RIFF/WAVE data into a format description and float samples. ReadWavInfo walks the
 * chunks, has ParseFormat check the format chunk, and stops at the sample data, recording its
 * place and size without reading it. ReadWavSamples later seeks there and converts the bytes,
 * relying on the checks already made on that WavInfo. ReadWavFile joins both steps for a file on
 * disk. Failures come back as false with a message in `error`.
 */
#include "engine/audio/wav_reader.h"

#include <array>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Wave numbers are little-endian, and building them byte by byte works on any host: 0x44 0xAC
// gives 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more would not
// fit a signed int once shifted by 24.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Compares the count, so a partial read is a failure. A read of 0 bytes passes even on a failed
// stream, so a caller that may ask for none has to test the stream itself.
bool ReadExact(std::istream& in, void* out, size_t n) {
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

// Checks the fmt chunk and fills the format fields of `info`.
bool ParseFormat(const std::vector<uint8_t>& fmt, WavInfo& info, std::string& error) {
  // The fields read below end at byte 16, with the bits per sample in the last two.
  if (fmt.size() < 16) {
    error = "format chunk is too short";
    return false;
  }
  uint16_t tag = U16(&fmt[0]);
  const int channels = U16(&fmt[2]);
  const uint32_t rate = U32(&fmt[4]);
  const int blockAlign = U16(&fmt[12]);
  const int bits = U16(&fmt[14]);
  if (tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format id.
    if (fmt.size() < 40) {
      error = "extensible format chunk is too short";
      return false;
    }
    tag = U16(&fmt[24]);
  }
  if (tag == kFormatPcm && bits == 8) {
    info.format = WavSampleFormat::Pcm8;
  } else if (tag == kFormatPcm && bits == 16) {
    info.format = WavSampleFormat::Pcm16;
  } else if (tag == kFormatFloat && bits == 32) {
    info.format = WavSampleFormat::Float32;
  } else {
    error = "unsupported sample format " + std::to_string(tag) + " with " + std::to_string(bits) + " bits";
    return false;
  }
  if (channels < 1) {
    error = "no channels";
    return false;
  }
  // The upper limit also keeps the later cast to int within range.
  if (rate == 0 || rate > 1'000'000) {
    error = "bad sample rate " + std::to_string(rate);
    return false;
  }
  // Sample reading assumes tightly packed frames: 16-bit stereo must give 2 * 16 / 8 = 4 bytes.
  // The bits are known to be 8, 16 or 32 by now, so the division is exact.
  if (blockAlign != channels * bits / 8) {
    error = "block size " + std::to_string(blockAlign) + " does not match the channels and bits";
    return false;
  }
  info.channels = channels;
  info.frequency = static_cast<int>(rate);
  return true;
}

}  // namespace

// Expects the stream at its beginning, because chunk positions are counted from 0. On failure
// `info` may be partly filled.
bool ReadWavInfo(std::istream& in, uint64_t streamBytes, WavInfo& info, std::string& error) {
  info = WavInfo{};
  std::array<uint8_t, 12> riff{};
  if (streamBytes < riff.size() || !ReadExact(in, riff.data(), riff.size())) {
    error = "too short for a wave header";
    return false;
  }
  if (std::memcmp(&riff[0], "RIFF", 4) != 0 || std::memcmp(&riff[8], "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  // The size field leaves out the first 8 bytes. The sum is 64-bit so that a size near the 32-bit
  // limit cannot wrap, and bytes after riffEnd are ignored.
  const uint64_t riffEnd = 8ull + U32(&riff[4]);
  if (riffEnd > streamBytes) {
    error = "truncated: header says " + std::to_string(riffEnd) + " bytes, file has " + std::to_string(streamBytes);
    return false;
  }
  bool haveFormat = false;
  uint64_t pos = riff.size();
  while (pos + 8 <= riffEnd) {
    std::array<uint8_t, 8> head{};
    if (!ReadExact(in, head.data(), head.size())) {
      error = "cannot read a chunk header";
      return false;
    }
    const uint64_t size = U32(&head[4]);
    const uint64_t body = pos + 8;
    // Checked before the body is used, so a false size cannot make the format buffer larger than
    // the stream.
    if (body + size > riffEnd) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(head.data()), 4) + "' runs past the end";
      return false;
    }
    if (std::memcmp(head.data(), "fmt ", 4) == 0) {
      std::vector<uint8_t> fmt(size);
      if (!ReadExact(in, fmt.data(), fmt.size())) {
        error = "cannot read the format chunk";
        return false;
      }
      if (!ParseFormat(fmt, info, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(head.data(), "data", 4) == 0) {
      // The frame size below comes from the format chunk. ParseFormat has also ensured at least
      // one channel, so `block` is not zero.
      if (!haveFormat) {
        error = "sample data comes before the format chunk";
        return false;
      }
      const uint64_t block = static_cast<uint64_t>(info.channels) * (info.format == WavSampleFormat::Pcm8    ? 1
                                                                      : info.format == WavSampleFormat::Pcm16 ? 2
                                                                                                              : 4);
      if (size % block != 0) {
        error = "sample data is not a whole number of frames";
        return false;
      }
      // Frames are kept in an int. For 16-bit stereo a block is 4 bytes, so 400 bytes make 100
      // frames; an empty data chunk is accepted with 0 frames.
      if (size / block > static_cast<uint64_t>(INT32_MAX)) {
        error = "too many samples";
        return false;
      }
      info.dataOffset = body;
      info.dataBytes = size;
      info.frames = static_cast<int>(size / block);
      return true;
    }
    // A body of 5 bytes is followed by one pad byte, so the next header starts 6 bytes after the
    // body does.
    pos = body + size + (size & 1);  // chunks are padded to an even size
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in) {
      error = "cannot seek to the next chunk";
      return false;
    }
  }
  error = haveFormat ? "no sample data" : "no format chunk";
  return false;
}

// `info` should come from a successful ReadWavInfo on the same data: its checks make frames times
// channels times the sample width equal dataBytes, which keeps the loops inside `raw`.
bool ReadWavSamples(std::istream& in, const WavInfo& info, std::vector<float>& samples, std::string& error) {
  std::vector<uint8_t> raw(info.dataBytes);
  // A fail state left by an earlier read would make the seek fail too.
  in.clear();
  in.seekg(static_cast<std::streamoff>(info.dataOffset));
  if (!in || !ReadExact(in, raw.data(), raw.size())) {
    error = "sample data is cut short";
    return false;
  }
  const size_t count = static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels);
  samples.resize(count);
  const uint8_t* p = raw.data();
  switch (info.format) {
    case WavSampleFormat::Pcm8:
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255 about
      // 0.992.
      for (size_t i = 0; i < count; ++i) samples[i] = (static_cast<int>(p[i]) - 128) / 128.0f;
      break;
    case WavSampleFormat::Pcm16:
      // The cast to int16_t brings back the sign, so 0x8000 becomes -32768 and then -1.
      for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(U16(p + 2 * i)) / 32768.0f;
      break;
    case WavSampleFormat::Float32:
      for (size_t i = 0; i < count; ++i) {
        // U32 settles the byte order and memcpy carries the bits over unchanged; values beyond
        // -1..1 are not clamped.
        const uint32_t bits = U32(p + 4 * i);
        std::memcpy(&samples[i], &bits, sizeof(float));
      }
      break;
  }
  return true;
}

bool ReadWavFile(const std::filesystem::path& path, WavInfo& info, std::vector<float>* samples, std::string& error) {
  std::error_code ec;
  // The error_code overload reports failure through `ec` instead of throwing.
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = std::filesystem::exists(path, ec) ? "cannot read the file size" : "file not found";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  if (!ReadWavInfo(in, size, info, error)) return false;
  // With null `samples` the header alone decides the result. If reading the samples fails, `info`
  // still holds the parsed header.
  return !samples || ReadWavSamples(in, info, *samples, error);
}

}  // namespace engine
