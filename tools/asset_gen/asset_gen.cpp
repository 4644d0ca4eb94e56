// asset_gen <content folder>: writes the placeholder sounds and sprites of the game into a content folder:
//   Sounds/<Name>.wav                          16-bit PCM mono clips at 22050 Hz (clicks, hits, deaths,
//                                              an explosion, a beep)
//   SoundManager/{Sounds,Music}/<Name>.wav     the sound service's clips: the views' click, soft click,
//                                              appear, wrong, congrat, victory, coins and bell cues, a music loop
//   Sprites/Atlas.png                          a 256x256 atlas: rounded tiles, card backgrounds, icons
//   Sprites/{Tiles,Cards,Icons}/<Name>.sprite.json   one descriptor per sprite, cut from the atlas
//   Sprites/UI.png, Sprites/UI/<Name>.sprite.json      inventory tab icons and twelve card backgrounds
//   Sprites/Items.png, Sprites/Items/<Type>.sprite.json  one icon per catalogue item type: a tile in
//                                              its category's colour with the type's initials
//
// Noise comes from a fixed-seed generator of our own and every sample is rounded to 16 bits, so a
// rerun gives the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/math/color.h"
#include "engine/render/texture_2d.h"

using engine::Color;
using engine::Color32;
using engine::Texture2D;

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;

bool WriteBytes(const fs::path& file, const void* data, size_t size) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------------------------------------------
// Sounds

/// xorshift32: the same sequence on every platform and library.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  /// Uniform in -1..1.
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  uint32_t state_;
};

/// One-pole low-pass filter; `cutoff` in Hz may change per sample.
class LowPass {
 public:
  double Run(double x, double cutoff) {
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    y_ += a * (x - y_);
    return y_;
  }

 private:
  double y_ = 0;
};

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0); }
double TimeOf(size_t i) { return static_cast<double>(i) / kRate; }
/// Linear fade in over `attack` and out over the last `release` seconds of a sound `length` long.
double Fade(double t, double length, double attack, double release) {
  double g = 1.0;
  if (attack > 0 && t < attack) g = t / attack;
  if (release > 0 && t > length - release) g = std::min(g, std::max(0.0, (length - t) / release));
  return g;
}

/// Scales so the loudest sample reaches `peak`.
void Normalise(Samples& s, double peak) {
  double top = 0;
  for (double v : s) top = std::max(top, std::abs(v));
  if (top > 0)
    for (double& v : s) v *= peak / top;
}

Samples Click() {
  Samples s = Silence(0.03);
  Noise noise(0xC11C);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double tone = std::sin(2 * kPi * 2200 * t) * std::exp(-t / 0.004);
    const double tick = noise.Next() * std::exp(-t / 0.0015);
    s[i] = (0.7 * tone + 0.5 * tick) * Fade(t, 0.03, 0.0005, 0.005);
  }
  Normalise(s, 0.6);
  return s;
}

/// A noise burst for the impact and a falling low sine for the body of the blow.
Samples Hit(uint32_t seed, double thudFrom, double thudTo, double brightness) {
  const double length = 0.15;
  Samples s = Silence(length);
  Noise noise(seed);
  LowPass filter;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double burst = filter.Run(noise.Next(), brightness) * std::exp(-t / 0.02);
    const double freq = thudTo + (thudFrom - thudTo) * std::exp(-t / 0.03);
    phase += 2 * kPi * freq / kRate;
    const double thud = std::sin(phase) * std::exp(-t / 0.05);
    s[i] = (2.5 * burst + thud) * Fade(t, length, 0.001, 0.02);
  }
  Normalise(s, 0.85);
  return s;
}

/// A groan: a buzzy voice sliding down in pitch with a slow wobble, softened by a low-pass.
Samples Death(double length, double from, double to, double wobble) {
  Samples s = Silence(length);
  LowPass filter;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double k = t / length;
    const double freq = (from + (to - from) * k * k) * (1 + 0.03 * std::sin(2 * kPi * wobble * t));
    phase += 2 * kPi * freq / kRate;
    double voice = 0;
    for (int h = 1; h <= 6; ++h) voice += std::sin(h * phase) / h;  // a soft sawtooth
    s[i] = filter.Run(voice, 1400 - 800 * k) * Fade(t, length, 0.06, 0.25);
  }
  Normalise(s, 0.8);
  return s;
}

/// Noise whose brightness dies away, over a low rumble that decays more slowly.
Samples Explosion() {
  const double length = 1.2;
  Samples s = Silence(length);
  Noise noise(0xB00B);
  LowPass crack, body;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double n = noise.Next();
    const double blast = 2.5 * crack.Run(n, 300 + 5000 * std::exp(-t / 0.08)) * std::exp(-t / 0.3);
    const double low = body.Run(n, 120) * 8 * std::exp(-t / 0.5);
    phase += 2 * kPi * (38 + 20 * std::exp(-t / 0.2)) / kRate;
    const double rumble = std::sin(phase) * std::exp(-t / 0.45);
    s[i] = (blast + low + 0.6 * rumble) * Fade(t, length, 0.003, 0.3);
  }
  Normalise(s, 0.9);
  return s;
}

Samples Beep() {
  const double length = 0.2;
  Samples s = Silence(length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    s[i] = std::sin(2 * kPi * 880 * t) * Fade(t, length, 0.005, 0.02);
  }
  Normalise(s, 0.5);
  return s;
}

/// A short soft tick for the panels sliding in.
Samples SoftClick() {
  Samples s = Silence(0.025);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    s[i] = std::sin(2 * kPi * 1200 * t) * std::exp(-t / 0.005) * Fade(t, 0.025, 0.0005, 0.005);
  }
  Normalise(s, 0.35);
  return s;
}

/// The view click: two quick tones a fifth apart.
Samples ViewClick() {
  const double length = 0.08;
  Samples s = Silence(length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double f = t < 0.035 ? 990 : 1485;
    s[i] = std::sin(2 * kPi * f * t) * std::exp(-std::fmod(t, 0.035) / 0.012) * Fade(t, length, 0.001, 0.01);
  }
  Normalise(s, 0.55);
  return s;
}

/// A rising chirp for an item appearing.
Samples Appear() {
  const double length = 0.3;
  Samples s = Silence(length);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    phase += 2 * kPi * (400 + 1400 * t / length) / kRate;
    s[i] = (std::sin(phase) + 0.3 * std::sin(2 * phase)) * Fade(t, length, 0.01, 0.12);
  }
  Normalise(s, 0.6);
  return s;
}

/// Two low buzzes for a refused action.
Samples Wrong() {
  const double length = 0.35;
  Samples s = Silence(length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double on = std::fmod(t, 0.175) < 0.14 ? 1.0 : 0.0;
    s[i] = on * (std::sin(2 * kPi * 150 * t) + 0.4 * std::sin(2 * kPi * 300 * t)) * Fade(t, length, 0.005, 0.03);
  }
  Normalise(s, 0.5);
  return s;
}

/// A rising major arpeggio for a purchase.
Samples Congrat() {
  const double length = 0.6;
  Samples s = Silence(length);
  const double notes[] = {523.25, 659.25, 783.99};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    double v = 0;
    for (int k = 0; k < 3; ++k)
      if (t >= k * 0.12) v += std::sin(2 * kPi * notes[k] * (t - k * 0.12)) * std::exp(-(t - k * 0.12) / 0.2);
    s[i] = v * Fade(t, length, 0.002, 0.1);
  }
  Normalise(s, 0.6);
  return s;
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// Adds a note: `wave` of the phase, a short attack and a decay, silent again by its end.
void AddNote(Samples& s, double start, double length, int midi, double gain, const std::function<double(double)>& wave) {
  const size_t from = static_cast<size_t>(std::lround(start * kRate));
  const size_t count = static_cast<size_t>(std::lround(length * kRate));
  const double freq = NoteHz(midi);
  for (size_t i = 0; i < count && from + i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double env = Fade(t, length, 0.01, 0.05) * (0.6 + 0.4 * std::exp(-t / 0.15));
    s[from + i] += gain * env * wave(2 * kPi * freq * t);
  }
}

/// The victory panel's fanfare: a rising C major triad, then the octave held.
Samples Fanfare() {
  Samples s = Silence(1.0);
  auto brass = [](double ph) { return std::sin(ph) + 0.35 * std::sin(2 * ph) + 0.15 * std::sin(3 * ph); };
  AddNote(s, 0.00, 0.16, 72, 0.8, brass);
  AddNote(s, 0.12, 0.16, 76, 0.8, brass);
  AddNote(s, 0.24, 0.16, 79, 0.8, brass);
  AddNote(s, 0.36, 0.60, 84, 1.0, brass);
  Normalise(s, 0.6);
  return s;
}

/// Four bars at 150 beats a minute over C, A minor, F and G: an eighth-note melody and a bass on
/// each beat. Every note dies out before the end, so the clip loops without a click.
Samples Music() {
  const double beat = 60.0 / 150.0;
  const int bars = 4;
  Samples s = Silence(bars * 4 * beat);
  const int roots[bars] = {48, 45, 41, 43};  // C3, A2, F2, G2
  // Melody per bar, in eighths, as semitones above C4 (-1 rests).
  const int melody[bars][8] = {{0, 4, 7, 12, 7, 4, 7, -1},
                               {-3, 0, 4, 9, 4, 0, 4, -1},
                               {-7, -3, 0, 5, 9, 5, 0, -1},
                               {-5, -1, 2, 7, 11, 7, 2, -1}};
  auto triangle = [](double ph) { return 2 / kPi * std::asin(std::sin(ph)); };
  auto square = [](double ph) { return 0.6 * std::sin(ph) + 0.2 * std::sin(3 * ph) + 0.12 * std::sin(5 * ph); };
  for (int bar = 0; bar < bars; ++bar) {
    for (int b = 0; b < 4; ++b) {
      const double at = (bar * 4 + b) * beat;
      AddNote(s, at, beat * 0.9, roots[bar] + (b % 2 ? 7 : 0), 0.5, triangle);
    }
    for (int e = 0; e < 8; ++e) {
      if (melody[bar][e] < 0) continue;
      AddNote(s, (bar * 4 + e * 0.5) * beat, beat * 0.45, 60 + melody[bar][e], 0.35, square);
    }
  }
  Normalise(s, 0.8);
  return s;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

/// A RIFF/WAVE file of 16-bit mono PCM.
std::vector<uint8_t> WavFile(const Samples& s) {
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  std::vector<uint8_t> out;
  const char* riff = "RIFF";
  out.insert(out.end(), riff, riff + 4);
  Put32(out, 36 + dataBytes);
  const char* head = "WAVEfmt ";
  out.insert(out.end(), head, head + 8);
  Put32(out, 16);
  Put16(out, 1);              // PCM
  Put16(out, 1);              // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);      // bytes a second
  Put16(out, 2);              // bytes a frame
  Put16(out, 16);             // bits a sample
  const char* data = "data";
  out.insert(out.end(), data, data + 4);
  Put32(out, dataBytes);
  for (double v : s) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    Put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
  }
  return out;
}

struct SoundDef {
  const char* name;
  std::function<Samples()> make;
};

/// Coins poured into a bag: bright rings at irregular moments, each dying fast.
Samples Coins() {
  Samples s = Silence(0.5);
  auto ring = [](double ph) { return std::sin(ph) + 0.5 * std::sin(2.76 * ph) + 0.25 * std::sin(5.4 * ph); };
  const struct {
    double at;
    int midi;
  } hits[] = {{0.0, 96}, {0.06, 100}, {0.11, 98}, {0.19, 103}, {0.27, 101}};
  for (const auto& h : hits) AddNote(s, h.at, 0.2, h.midi, 0.7, ring);
  Normalise(s, 0.55);
  return s;
}

/// A bell struck once: inharmonic partials, the high ones fading first.
Samples Chime() {
  const double length = 0.9;
  Samples s = Silence(length);
  const double partials[][3] = {{1.0, 1.0, 0.5}, {2.0, 0.6, 0.3}, {2.76, 0.4, 0.2}, {5.4, 0.25, 0.1}};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    double v = 0;
    for (const auto& p : partials) v += p[1] * std::sin(2 * kPi * 784 * p[0] * t) * std::exp(-t / p[2]);
    s[i] = v * Fade(t, length, 0.002, 0.15);
  }
  Normalise(s, 0.6);
  return s;
}

/// Every clip, by its path under the content folder. The sound service's cues carry the clip names
/// its title table asks for.
std::vector<SoundDef> Sounds() {
  return {
      {"Sounds/Click", Click},
      {"Sounds/Hit1", [] { return Hit(0x1111, 160, 60, 2500); }},
      {"Sounds/Hit2", [] { return Hit(0x2222, 220, 80, 5000); }},
      {"Sounds/Death1", [] { return Death(0.8, 230, 85, 5); }},
      {"Sounds/Death2", [] { return Death(0.6, 320, 130, 7); }},
      {"Sounds/Explosion", Explosion},
      {"Sounds/Beep", Beep},
      {"SoundManager/Music/Music1", Music},
      {"SoundManager/Sounds/DM-CGS-19", ViewClick},
      {"SoundManager/Sounds/whoosh_swish_small_04", SoftClick},
      {"SoundManager/Sounds/foley_soldier_gear_equipment_rattle_movement_light_10", Appear},
      {"SoundManager/Sounds/whoosh_slow_deep_10", Wrong},
      {"SoundManager/Sounds/cinematic_deep_bass_pass_whoosh_02", Congrat},
      {"SoundManager/Sounds/collect_item_sparkle_pop_07", Fanfare},
      {"SoundManager/Sounds/coin_bag_ring_gemstone_item_08", Coins},
      {"SoundManager/Sounds/chime_bell_positive_ring_03", Chime},
  };
}

// ---------------------------------------------------------------------------------------------------
// Sprites: shapes as signed distances in pixels (negative inside), painted with smooth edges.

struct P {
  double x, y;
};

double Length(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }

/// Distance to a box of half size (hx, hy) with corners rounded by r, centred on the origin.
double RoundedBox(P p, double hx, double hy, double r) {
  const double qx = std::abs(p.x) - hx + r, qy = std::abs(p.y) - hy + r;
  return Length({std::max(qx, 0.0), std::max(qy, 0.0)}) + std::min(std::max(qx, qy), 0.0) - r;
}

/// Distance to a closed polygon.
double Polygon(P p, const std::vector<P>& v) {
  double d = 1e9;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const P a = v[j], b = v[i];
    const P e{b.x - a.x, b.y - a.y}, w{p.x - a.x, p.y - a.y};
    const double h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
    d = std::min(d, Length({w.x - e.x * h, w.y - e.y * h}));
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside ? -d : d;
}

std::vector<P> Star(double outer, double inner) {
  std::vector<P> v;
  for (int i = 0; i < 10; ++i) {
    const double a = kPi / 2 + i * kPi / 5;
    const double r = i % 2 ? inner : outer;
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

/// Colour at a point given its distance to the shape: fill inside, border near the edge.
struct Paint {
  std::function<double(P)> shape;
  /// Fill by height in the cell, 0 at the bottom, 1 at the top.
  std::function<Color(double)> fill;
  Color border;
  double borderWidth;
};

/// Blends `src` over `dst` (straight alpha).
Color32 Over(Color32 dst, Color src) {
  const Color d = dst.ToColor();
  const double a = src.a + d.a * (1 - src.a);
  if (a <= 0) return Color32(0, 0, 0, 0);
  auto ch = [&](double s, double t) { return static_cast<float>((s * src.a + t * d.a * (1 - src.a)) / a); };
  return Color32(Color(ch(src.r, d.r), ch(src.g, d.g), ch(src.b, d.b), static_cast<float>(a)));
}

struct Cell {
  const char* folder;
  const char* name;
  int x, y, width, height;
};

void Draw(Texture2D& atlas, const Cell& c, const Paint& paint) {
  for (int py = c.y; py < c.y + c.height; ++py) {
    for (int px = c.x; px < c.x + c.width; ++px) {
      const P p{px + 0.5 - (c.x + c.width / 2.0), py + 0.5 - (c.y + c.height / 2.0)};
      const double d = paint.shape(p);
      const double coverage = std::clamp(0.5 - d, 0.0, 1.0);
      if (coverage <= 0) continue;
      const double toBorder = std::clamp(d + paint.borderWidth + 0.5, 0.0, 1.0);
      Color col = Color::Lerp(paint.fill((py + 0.5 - c.y) / c.height), paint.border, static_cast<float>(toBorder));
      col.a *= static_cast<float>(coverage);
      atlas.SetPixel(px, py, Over(atlas.GetPixel(px, py), col));
    }
  }
}

Color Rgb(int r, int g, int b) { return Color(r / 255.0f, g / 255.0f, b / 255.0f); }
/// The colour darkened by a factor, opaque.
Color Shade(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k); }

/// Lighter at the top, darker at the bottom.
std::function<Color(double)> Gradient(Color bottom, Color top) {
  return [=](double h) { return Color::Lerp(bottom, top, static_cast<float>(h)); };
}

struct SpriteDef {
  Cell cell;
  std::vector<Paint> layers;
};

std::vector<SpriteDef> Sprites() {
  std::vector<SpriteDef> out;
  auto tile = [](double p) { return [p](P q) { return RoundedBox(q, 32 - p, 32 - p, 12); }; };
  const struct {
    const char* name;
    Color color;
  } tiles[] = {{"TileBlue", Rgb(52, 120, 230)},
               {"TileGreen", Rgb(60, 180, 80)},
               {"TileRed", Rgb(220, 60, 55)},
               {"TileYellow", Rgb(240, 200, 40)}};
  for (int i = 0; i < 4; ++i) {
    const Color c = tiles[i].color;
    out.push_back({{"Tiles", tiles[i].name, i * 64, 192, 64, 64},
                   {{tile(2), Gradient(Shade(c, 0.8f), Color::Lerp(c, Color::white, 0.35f)), Shade(c, 0.55f), 3}}});
  }

  const struct {
    const char* name;
    Color body, rim;
  } cards[] = {{"CardBackground", Rgb(70, 90, 120), Rgb(200, 210, 225)},
               {"CardBackgroundGold", Rgb(190, 140, 40), Rgb(255, 230, 140)},
               {"CardBackgroundPurple", Rgb(110, 60, 160), Rgb(210, 170, 250)}};
  for (int i = 0; i < 3; ++i) {
    const Color b = cards[i].body;
    out.push_back({{"Cards", cards[i].name, i * 80, 80, 80, 112},
                   {{[](P q) { return RoundedBox(q, 38, 54, 10); }, Gradient(Shade(b, 0.7f), Color::Lerp(b, Color::white, 0.25f)),
                     cards[i].rim, 3},
                    // An inner panel for the card's picture.
                    {[](P q) { return RoundedBox({q.x, q.y - 10}, 28, 32, 6); },
                     Gradient(Shade(b, 0.5f), Shade(b, 0.8f)), Shade(b, 0.4f), 1}}});
  }

  const Color white = Rgb(235, 240, 250), gold = Rgb(245, 190, 40), darkGold = Rgb(180, 120, 20);
  out.push_back({{"Icons", "IconCircle", 0, 0, 64, 64},
                 {{[](P q) { return Length(q) - 26; }, Gradient(Rgb(170, 190, 220), white), Rgb(90, 110, 150), 3}}});
  const std::vector<P> star = Star(29, 12);
  out.push_back({{"Icons", "IconStar", 64, 0, 64, 64},
                 {{[star](P q) { return Polygon({q.x, q.y + 2}, star); }, Gradient(Rgb(250, 170, 20), Rgb(255, 235, 90)),
                   Rgb(200, 110, 10), 2.5}}});
  const std::vector<P> arrow = {{-24, -7}, {4, -7}, {4, -20}, {26, 0}, {4, 20}, {4, 7}, {-24, 7}};
  out.push_back({{"Icons", "IconArrow", 128, 0, 64, 64},
                 {{[arrow](P q) { return Polygon(q, arrow); }, Gradient(Rgb(40, 160, 60), Rgb(120, 220, 110)),
                   Rgb(20, 90, 30), 2.5}}});
  out.push_back({{"Icons", "IconCoin", 192, 0, 64, 64},
                 {{[](P q) { return Length(q) - 27; }, Gradient(darkGold, gold), Rgb(140, 90, 10), 3},
                  {[](P q) { return Length(q) - 18; }, Gradient(gold, Rgb(255, 225, 110)), darkGold, 2},
                  {[](P q) { return RoundedBox(q, 3.5, 10, 2); }, Gradient(darkGold, darkGold), darkGold, 0}}});
  return out;
}

/// 3x5 glyphs, top row first, bit 2 the left column.
const uint8_t* Glyph(char ch) {
  static const uint8_t letters[26][5] = {
      {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
      {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
      {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
      {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
      {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}};
  static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6},
                                        {5, 5, 7, 1, 1}, {7, 4, 6, 1, 6}, {3, 4, 7, 5, 7}, {7, 1, 2, 2, 2},
                                        {7, 5, 7, 5, 7}, {7, 5, 7, 1, 6}};
  if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
  if (ch >= '0' && ch <= '9') return digits[ch - '0'];
  return nullptr;
}

/// Initials of a type name: the first letter of each word (words split at '_' and capitals) and
/// the last digit of a number, at most three; a leading "SM_Wep_" is dropped.
std::string Initials(std::string name) {
  if (name.rfind("SM_Wep_", 0) == 0) name = name.substr(7);
  std::string out;
  for (size_t i = 0; i < name.size() && out.size() < 3; ++i) {
    const char c = name[i];
    const bool start = i == 0 || name[i - 1] == '_';
    if (c >= 'A' && c <= 'Z' && (start || !(name[i - 1] >= 'A' && name[i - 1] <= 'Z'))) out += c;
    else if (start && c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 'A');
    else if (c >= '0' && c <= '9' && (i + 1 == name.size() || name[i + 1] < '0' || name[i + 1] > '9')) out += c;
  }
  return out;
}

/// Writes text in 3x5 glyphs scaled by `scale`, centred on (cx, cy).
void DrawText(Texture2D& atlas, const std::string& text, int cx, int cy, int scale, Color32 ink) {
  const int width = static_cast<int>(text.size()) * 4 * scale - scale, height = 5 * scale;
  const int x0 = cx - width / 2, y0 = cy + height / 2;
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* g = Glyph(text[k]);
    if (!g) continue;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!(g[row] & (4 >> col))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            atlas.SetPixel(x0 + static_cast<int>(k) * 4 * scale + col * scale + dx, y0 - row * scale - dy - 1, ink);
      }
  }
}

/// Every catalogue item type with its category's colour.
struct ItemDef {
  const char* type;
  Color color;
};

std::vector<ItemDef> Items() {
  const Color main = Rgb(120, 120, 130), hand = Rgb(200, 150, 110), npc = Rgb(60, 150, 220), gems = Rgb(150, 80, 210),
              steel = Rgb(150, 170, 190), fire = Rgb(200, 70, 50), building = Rgb(150, 110, 60),
              explosive = Rgb(230, 130, 30), bow = Rgb(90, 160, 70), magic = Rgb(200, 60, 170),
              creature = Rgb(40, 170, 150), place = Rgb(70, 110, 90), other = Rgb(170, 150, 90);
  return {{"Scene", main}, {"Person", main}, {"Pocket", main}, {"BackPack", main}, {"Hand", hand}, {"Axe", hand},
          {"VosselYellow", npc}, {"VosselGreen", npc}, {"YellowGirl", npc}, {"HazmatQuibbet", npc},
          {"BikerQuibbet", npc}, {"BusinessQuibbet", npc}, {"ZombieOstrelle", npc}, {"BarbarianGiant", npc},
          {"Big_Ork", npc}, {"MutantGuy", npc}, {"RedDemon", npc}, {"Gems1", gems}, {"Gems2", gems}, {"Gems3", gems},
          {"Gems4", gems}, {"Gems5", gems}, {"Gems6", gems}, {"Gold1", gems}, {"Gold2", gems}, {"Gold3", gems},
          {"SkipRewarded", gems}, {"Sword_Small_03", steel}, {"Sword_Small_06", steel}, {"Sword_Medium_09", steel},
          {"Sword_Large_02", steel}, {"Mace_Large_02", steel}, {"WarHammer_Large_03", steel},
          {"Axe_Large_01", steel}, {"SM_Wep_Revolver_01", fire}, {"SM_Wep_AssaultRifle_01", fire},
          {"SM_Wep_AssaultRifle_02", fire}, {"SM_Wep_AssaultRifle_03", fire}, {"SM_Wep_Hybrid_01", fire},
          {"SM_Wep_Hybrid_02", fire}, {"SM_Wep_MachineGun_02", fire}, {"Guliotine", building},
          {"Foundation", building}, {"Wall", building}, {"Window", building}, {"Doorway", building},
          {"TreeDead", building}, {"SM_Wep_Grenade_01", explosive}, {"SM_Wep_PipeBomb_01", explosive},
          {"SM_Wep_Bomb_Propane_01", explosive}, {"BowTree", bow}, {"BowTreeAdv", bow}, {"BowUpgraded", bow},
          {"MagicRed", magic}, {"MagicBlue", magic}, {"MagicCross", magic}, {"MagicHorns", magic},
          {"MagicRedAdv", magic}, {"MagicHornsAdv", magic}, {"ToiletQuibbet", creature}, {"CrabQuibbet", creature},
          {"Location", place}, {"Dwarf_Table", other}};
}

/// The inventory's tab icons (one colour a tab) and twelve card backgrounds round the colour wheel.
std::vector<SpriteDef> UiSprites() {
  std::vector<SpriteDef> out;
  const struct {
    const char* name;
    Color color;
  } tabs[] = {{"TabNPC", Rgb(60, 150, 220)}, {"TabSteelArms", Rgb(150, 170, 190)}, {"TabFireArms", Rgb(200, 70, 50)},
              {"TabBuilding", Rgb(150, 110, 60)}};
  for (int i = 0; i < 4; ++i) {
    const Color c = tabs[i].color;
    out.push_back({{"UI", tabs[i].name, i * 64, 192, 64, 64},
                   {{[](P q) { return RoundedBox(q, 28, 28, 10); }, Gradient(Shade(c, 0.75f), c), Color::white, 2}}});
  }
  for (int i = 0; i < 12; ++i) {
    const double h = 2 * kPi * i / 12.0;
    auto ch = [h](double shift) { return static_cast<float>(0.55 + 0.3 * std::cos(h - shift)); };
    const Color c(ch(0), ch(2 * kPi / 3), ch(4 * kPi / 3));
    out.push_back({{"UI", nullptr, (i % 6) * 40, (i / 6) * 56, 40, 56},
                   {{[](P q) { return RoundedBox(q, 19, 27, 6); }, Gradient(Shade(c, 0.7f), c), Shade(c, 0.5f), 2}}});
  }
  return out;
}

std::string Descriptor(const Cell& c, const char* texture = "Sprites/Atlas") {
  return fmt::format(
      "{{\n  \"texture\": \"{}\",\n  \"rect\": {{ \"x\": {}, \"y\": {}, \"width\": {}, \"height\": {} }},\n"
      "  \"pivot\": {{ \"x\": 0.5, \"y\": 0.5 }},\n  \"pixelsPerUnit\": 100\n}}\n",
      texture, c.x, c.y, c.width, c.height);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: asset_gen <content folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  for (const SoundDef& def : Sounds()) {
    const std::vector<uint8_t> bytes = WavFile(def.make());
    if (!WriteBytes(root / (std::string(def.name) + ".wav"), bytes.data(), bytes.size())) return 1;
  }

  auto atlas = Texture2D::Create("Atlas", 256, 256);
  for (const SpriteDef& def : Sprites()) {
    for (const Paint& layer : def.layers) Draw(*atlas, def.cell, layer);
    const std::string text = Descriptor(def.cell);
    const fs::path file = root / "Sprites" / def.cell.folder / (std::string(def.cell.name) + ".sprite.json");
    if (!WriteBytes(file, text.data(), text.size())) return 1;
  }
  const std::vector<uint8_t> png = atlas->EncodeToPNG();
  if (png.empty() || !WriteBytes(root / "Sprites" / "Atlas.png", png.data(), png.size())) return 1;

  auto ui = Texture2D::Create("UI", 256, 256);
  int card = 0;
  for (SpriteDef def : UiSprites()) {
    for (const Paint& layer : def.layers) Draw(*ui, def.cell, layer);
    const std::string name = def.cell.name ? def.cell.name : fmt::format("CardBg{:02d}", card++);
    const std::string text = Descriptor(def.cell, "Sprites/UI");
    if (!WriteBytes(root / "Sprites" / "UI" / (name + ".sprite.json"), text.data(), text.size())) return 1;
  }
  const std::vector<uint8_t> uiPng = ui->EncodeToPNG();
  if (uiPng.empty() || !WriteBytes(root / "Sprites" / "UI.png", uiPng.data(), uiPng.size())) return 1;

  // 64 item icons of 32x32, eight a row.
  auto items = Texture2D::Create("Items", 256, 256);
  const std::vector<ItemDef> defs = Items();
  for (size_t i = 0; i < defs.size(); ++i) {
    const Cell cell{"Items", defs[i].type, static_cast<int>(i % 8) * 32, static_cast<int>(i / 8) * 32, 32, 32};
    const Color c = defs[i].color;
    Draw(*items, cell, {[](P q) { return RoundedBox(q, 15, 15, 5); }, Gradient(Shade(c, 0.7f), c), Shade(c, 0.45f), 1.5});
    const std::string initials = Initials(defs[i].type);
    DrawText(*items, initials, cell.x + 16, cell.y + 16, initials.size() > 2 ? 2 : 3, Color32(255, 255, 255, 255));
    const std::string text = Descriptor(cell, "Sprites/Items");
    if (!WriteBytes(root / "Sprites" / "Items" / (std::string(defs[i].type) + ".sprite.json"), text.data(), text.size()))
      return 1;
  }
  const std::vector<uint8_t> itemsPng = items->EncodeToPNG();
  if (itemsPng.empty() || !WriteBytes(root / "Sprites" / "Items.png", itemsPng.data(), itemsPng.size())) return 1;
  return 0;
}
