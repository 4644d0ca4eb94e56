// The game runner: plays a scripted session headless and prints what happens.
#include <string>
#include <vector>

#include "apps/sandbox/runner.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = sandbox::ParseArguments(args, error);
  if (!options) {
    engine::Log::Error("{}", error);
    return 2;
  }
  return sandbox::RunGame(*options);
}
