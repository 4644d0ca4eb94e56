#pragma once

#include <cstdint>
#include <string>

namespace engine::test {

inline void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
inline std::string U16(uint16_t v) {
  std::string s(2, '\0');
  PutU16(s, 0, v);
  return s;
}
inline std::string U32(uint32_t v) {
  std::string s(4, '\0');
  PutU32(s, 0, v);
  return s;
}

/// Offsets into a plain WavBytes file (16-byte format chunk, no other chunks).
enum WavOffset : size_t { kRiffSize = 4, kTag = 20, kChannels = 22, kBlockAlign = 32, kBits = 34, kDataId = 36, kDataSize = 40 };

/// A plain wave file: RIFF header, a format chunk (`fmtTail` appended to its 16 bytes), the data chunk.
inline std::string WavBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                            const std::string& fmtTail = {}) {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  std::string fmt = U16(tag) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) + U16(bits) + fmtTail;
  std::string body = "WAVE" + std::string("fmt ") + U32(static_cast<uint32_t>(fmt.size())) + fmt + "data" +
                     U32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace engine::test
