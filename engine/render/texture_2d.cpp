/*
 * Holds RGBA images in memory and converts them from and to PNG through the stb libraries. Pixels
 * lie in one array, bottom row first, at index y * width + x, while the codec works top row first,
 * so decoding and encoding each reverse the row order. Reading a file goes through the in-memory
 * decoder, which hands its fault back as text for the file loader to log.
 */
#include "engine/render/texture_2d.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "pixels are handed to the codec as packed RGBA");

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int width, int height) {
  // Checked before the allocation: at four bytes a pixel, the largest size accepted already takes
  // 1 GiB.
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
    Log::Error("texture '{}' needs a size of 1..{} a side, got {}x{}", name, kMaxSize, width, height);
    return nullptr;
  }
  std::shared_ptr<Texture2D> t(new Texture2D());
  t->name_ = std::move(name);
  t->width_ = width;
  t->height_ = height;
  t->pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32(0, 0, 0, 0));
  return t;
}

std::shared_ptr<Texture2D> Texture2D::DecodePng(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds, so the row size below is w * 4 and
  // does not depend on channels.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = std::string("not a readable image (") + (why ? why : "unknown fault") + ")";
    return nullptr;
  }
  std::shared_ptr<Texture2D> t;
  if (w >= 1 && h >= 1 && w <= kMaxSize && h <= kMaxSize) {
    t = std::shared_ptr<Texture2D>(new Texture2D());
    t->name_ = std::move(name);
    t->width_ = w;
    t->height_ = h;
    t->pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const size_t row = static_cast<size_t>(w) * 4;
    // For a 4x3 image, source row 0 lands at pixel index 8 and source row 2 at index 0.
    for (int y = 0; y < h; ++y)  // the image's top row is our last
      std::memcpy(&t->pixels_[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)], data + row * static_cast<size_t>(y), row);
  } else {
    error = "image of " + std::to_string(w) + "x" + std::to_string(h) + " is too large";
  }
  // The decoder's buffer is released on both paths; for an image over the limit t is still null
  // here.
  stbi_image_free(data);
  return t;
}

std::shared_ptr<Texture2D> Texture2D::FromPngFile(const std::string& file, std::string name) {
  // Just the last extension is removed: "Hero.walk.png" gives "Hero.walk".
  if (name.empty()) name = std::filesystem::path(file).stem().string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("texture '{}' cannot load {}: cannot open the file", name, file);
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // The name is passed as a copy because the error line below still needs it.
  auto t = DecodePng(bytes, name, error);
  if (!t) Log::Error("texture '{}' cannot load {}: {}", name, file, error);
  return t;
}

Color32 Texture2D::GetPixel(int x, int y) const {
  // Both ways of making a texture demand at least one pixel a side, so the upper limit is never
  // below 0.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  // Top row first, as the format stores it.
  std::vector<Color32> flipped(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                flipped.begin() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * width_);
  std::vector<std::uint8_t> out;
  // The writer may deliver its output in several pieces, so each is appended to the vector passed
  // as context.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  // The stride is in bytes, hence width_ * 4. A failed write leaves an empty result instead of
  // partial data.
  if (!stbi_write_png_to_func(append, &out, width_, height_, 4, flipped.data(), width_ * 4)) out.clear();
  return out;
}

}  // namespace engine
