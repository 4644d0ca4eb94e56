// The toilet creature's generated body: the committed model and template are what the generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ToiletGen, RewritesTheBodyByteForByte) {
  engine::test::TempDir dir;
  // The quotes keep a path with spaces as one argument.
  const std::string cmd = std::string("\"") + TOILET_GEN_PATH + "\" \"" + dir.Path().string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* file : {"Models/ToiletQuibbet.gltf", "Templates/ToiletQuibbet.json"}) {
    SCOPED_TRACE(file);
    const std::string written = ReadFile(dir.Path() / file);
    // Needed because two missing files would both read as empty and compare equal below.
    EXPECT_FALSE(written.empty());
    // Comparing inside EXPECT_TRUE keeps the whole file contents out of the failure message.
    EXPECT_TRUE(written == ReadFile(std::string(SANDBOX_CONTENT_DIR) + "/" + file))
        << "content/" << file << " is stale: rerun toilet_gen";
  }
}

}  // namespace
