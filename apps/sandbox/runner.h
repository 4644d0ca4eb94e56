#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

/// What the command line asks of a run.
struct RunnerOptions {
  std::string session;   // scripted input session file ("" = the default session)
  int frames = -1;       // -1: the session's length
  uint32_t seed = 1;
  std::string dataDir;   // "" = the default data folder
  std::string language;  // "" = the system's
  std::string contentDir;
  float frameTime = 1.0f / 60.0f;
};

/// Reads the command line; on a bad argument returns none and says why in `error`.
std::optional<RunnerOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);

/// Plays the game headless on the deterministic clock; returns the process exit code.
int RunGame(const RunnerOptions& options);

}  // namespace sandbox
