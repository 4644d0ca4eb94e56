// The built game starts with the first level loaded over the base scene.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Runs the binary through the shell with stderr folded into stdout, so one string holds both
// streams in the order they were written to the pipe. When the pipe can't be opened the result is
// empty, and the exit status is not passed on, so callers judge a run by its text alone.
std::string RunSandbox(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(SANDBOX_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

}  // namespace

TEST(FirstLevel, TheRunnerLoadsLevel1AndSaysSoWhenItIsMissing) {
  namespace fs = std::filesystem;
  const fs::path shipped = SANDBOX_CONTENT_DIR;
  engine::test::TempDir data;
  const std::string common = " --data-dir " + data.Path().string() + " --frames 120 --language English";

  std::string full = RunSandbox("--content " + shipped.string() + common);
  EXPECT_EQ(full.find("[warning]"), std::string::npos) << full;
  EXPECT_EQ(full.find("[error]"), std::string::npos) << full;
  // This line has to be present, so empty output, which would pass the two absence checks above,
  // still fails the test.
  EXPECT_NE(full.find("analytics: Level1"), std::string::npos) << full;

  // The same content without the level scenes: the run goes on, and names what it missed.
  engine::test::TempDir bare;
  for (const auto& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "Scenes") fs::create_directory_symlink(entry.path(), bare.Path() / entry.path().filename());
  // Scenes is a real directory, not a link, so the copy below does not write into the shipped
  // content.
  fs::create_directory(bare.Path() / "Scenes");
  fs::copy_file(shipped / "Scenes" / "Base.json", bare.Path() / "Scenes" / "Base.json");
  // A second data directory keeps anything the first run stored out of this one.
  engine::test::TempDir data2;
  std::string missing = RunSandbox("--content " + bare.Path().string() + " --data-dir " + data2.Path().string() +
                            " --frames 120 --language English");
  EXPECT_NE(missing.find("the first level Level1 did not load"), std::string::npos) << missing;
  EXPECT_NE(missing.find("session over"), std::string::npos) << missing;
}
