// The physics settings file: layers, the collision matrix and bad files.
#include <cstdio>
#include <fstream>

#include "engine/process/process_state.h"
#include "tests/support/physics_fixture.h"

namespace physics_test {
namespace {

// Loads the content settings and a series of bad files, then checks the layer names, the collision
// matrix and gravity. These are reached through static calls and outlive a test, so the destructor
// calls ResetProcessState. Write puts the text in a temporary file and leaves its name in path,
// which the bad-file test needs to match the logged error and to remove the file.
class SettingsTest : public PhysicsTest {
 protected:
  ~SettingsTest() override { ResetProcessState(); }
  std::string Write(const std::string& text) {
    path = ::testing::TempDir() + "physics_settings_test.json";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Load opens the file.
    std::ofstream(path) << text;
    return path;
  }
  std::string path;
};

TEST_F(SettingsTest, ContentFileNamesTheGameLayersAndItsMatrix) {
  ASSERT_TRUE(PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
  const struct {
    const char* name;
    int index;
  } layers[] = {{"Default", 0}, {"UI", 5},     {"RagdollDummy", 8}, {"RagdollParts", 9}, {"NonNPC", 10},
                {"Draggable", 11}, {"Ground", 12}, {"ice", 13},         {"terrain", 14},     {"Plane", 15},
                {"BuildingPart", 16}};
  for (const auto& l : layers) EXPECT_EQ(LayerMask::NameToLayer(l.name), l.index) << l.name;
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  // Asked in both orders, as an ignored pair must hold either way round.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 12));
  EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-4f);
}

TEST_F(SettingsTest, BadFileLogsAnErrorAndKeepsTheSettings) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"{ not json", "parse"},
      {R"({"gravity": "down"})", "gravity"},
      {R"({"layers": {"40": "Far"}})", "40"},
      {R"({"layers": {"8": 3}})", "layer 8"},
      // Valid values before the fault are not half applied.
      {R"({"gravity": [0, -1, 0], "layers": {"8": "Half"}, "ignoredLayerPairs": [["Half", "Nowhere"]]})", "Nowhere"},
      {R"({"ignoredLayerPairs": [[1, 2, 3]]})", "pair"},
  };
  // A mark set before the loads: a failed load that cleared the matrix would lose it.
  Physics::IgnoreLayerCollision(3, 4);
  for (const auto& c : cases) {
    // A fresh capture for each case, so the count of one error does not include earlier cases.
    LogCapture cap;
    EXPECT_FALSE(PhysicsSettings::Load(Write(c.text))) << c.text;
    EXPECT_EQ(cap.Count(LogLevel::Error, path), 1) << c.text;
    EXPECT_TRUE(cap.Contains(c.why)) << c.text;
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-4f) << c.text;
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4)) << "the matrix in use is kept";
    EXPECT_EQ(LayerMask::LayerToName(8), "");
  }
  LogCapture cap;
  EXPECT_FALSE(PhysicsSettings::Load("/nonexistent/Physics.json"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "/nonexistent/Physics.json"), 1);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace physics_test
