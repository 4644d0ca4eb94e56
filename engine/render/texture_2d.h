#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

/// An 8-bit RGBA image held in memory. Pixel (0, 0) is the bottom-left corner, like sprite rects
/// and screen coordinates; PNG rows (top first) are flipped on the way in and out.
class Texture2D {
 public:
  /// Largest width or height accepted.
  static constexpr int kMaxSize = 16384;

  /// A texture of transparent black; null and an error on a size outside 1..kMaxSize.
  static std::shared_ptr<Texture2D> Create(std::string name, int width, int height);
  /// Decodes an image file (PNG); null and one error line naming the file when it cannot.
  /// The name defaults to the file's base name.
  static std::shared_ptr<Texture2D> FromPngFile(const std::string& file, std::string name = {});
  /// Decodes image bytes (PNG); null with what is wrong in `error`.
  static std::shared_ptr<Texture2D> DecodePng(std::span<const std::uint8_t> bytes, std::string name, std::string& error);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

  /// The pixel at (x, y), clamped to the edges.
  Color32 GetPixel(int x, int y) const;
  /// Sets one pixel; outside the texture it does nothing.
  void SetPixel(int x, int y, Color32 color);
  /// Every pixel, row by row from the bottom.
  const std::vector<Color32>& pixels() const { return pixels_; }

  /// PNG bytes of the texture (RGBA); the same pixels always give the same bytes.
  std::vector<std::uint8_t> EncodeToPNG() const;

 private:
  Texture2D() = default;

  std::string name_;
  int width_ = 0, height_ = 0;
  std::vector<Color32> pixels_;
};

}  // namespace engine
