/*
 * Keeps one process-wide content folder behind a mutex and turns resource paths into file names
 * under it. The folder is first worked out on first use, and changing or resetting it also clears
 * the resource cache, after the lock is released.
 */
#include "engine/content/content.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/content/resources.h"

namespace engine {
namespace {

std::mutex& RootMutex() {
  static std::mutex m;
  return m;
}

std::string DefaultRoot() {
  const char* env = std::getenv("SANDBOX_CONTENT_DIR");
  return std::string(env && *env ? env : "./content");
}

std::string& RootValue() {
  static std::string root = DefaultRoot();
  return root;
}

}  // namespace

std::string Content::Root() {
  std::lock_guard lock(RootMutex());
  return RootValue();
}

// Trailing slashes go before the comparison, so setting "data/" while the root is "data" returns
// early and keeps the cache. A lone "/" is left as it is.
void Content::SetRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  {
    std::lock_guard lock(RootMutex());
    if (RootValue() == dir) return;
    RootValue() = std::move(dir);
  }
  Resources::ClearCache();
}

void Content::ResetRoot() {
  {
    std::lock_guard lock(RootMutex());
    RootValue() = DefaultRoot();
  }
  Resources::ClearCache();
}

std::string Content::FileOf(const std::string& path, const std::string& extension) {
  return Root() + "/" + path + extension;
}

std::optional<std::string> Content::ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

}  // namespace engine
