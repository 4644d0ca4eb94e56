// The game runner: builds the world and plays frames headless on the deterministic clock.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/core.h"

namespace {

struct Options {
  int frames = 600;
  uint32_t seed = 1;
  float frameTime = 1.0f / 60.0f;
};

bool ParseInt(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace engine;
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    long v = 0;
    if ((a == "--frames" || a == "--seed") && i + 1 < argc && ParseInt(argv[i + 1], v) && v >= 0) {
      if (a == "--frames") opt.frames = static_cast<int>(v);
      if (a == "--seed") opt.seed = static_cast<uint32_t>(v);
      ++i;
    } else {
      Log::Error("unknown or malformed option \"{}\"; usage: sandbox [--frames N] [--seed S]", a);
      return 2;
    }
  }

  Random::InitState(opt.seed);
  World world;
  world.SetActiveScene(world.CreateScene("Base"));
  Log::Info("sandbox: running {} frames headless (seed {})", opt.frames, opt.seed);
  for (int f = 0; f < opt.frames; ++f) world.RunFrame(opt.frameTime);
  Log::Info("sandbox: done after {} frames, {:.2f} s of game time", Time::frameCount(), Time::time());
  return 0;
}
