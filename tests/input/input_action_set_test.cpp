/*
 * Parses input action sets from JSON text, from files and through the resource cache, and checks
 * what is built and what is logged. A fault inside one action costs only that part, while a file
 * with broken JSON or the wrong outer shape gives null. The first test also enables a parsed map
 * and plays scripted events through it, so the bindings are proved to work and not just to exist.
 * The same control text serves the parsing test and the resource test.
 */
#include <fstream>

#include <gmock/gmock.h>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/input/input_action_resources.h"
#include "tests/support/action_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Two parts are wrong on purpose: the key 'nokey' and the type 'Toggle'. Jump therefore keeps two
// of its three bindings, while Crouch is dropped whole.
constexpr const char* kControls = R"({ "name": "Controls", "maps": [
  { "name": "Player", "actions": [
    { "name": "Move", "type": "Value", "bindings": [ "<Gamepad>/leftStick",
      { "composite": "2DVector", "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d" } ] },
    { "name": "Jump", "type": "Button", "bindings": [ "<Keyboard>/space", "<Keyboard>/nokey", "<Gamepad>/buttonSouth" ] },
    { "name": "Look", "type": "PassThrough", "bindings": [ "<Mouse>/delta", "<Touchscreen>/primaryTouch/delta" ] },
    { "name": "Crouch", "type": "Toggle" } ] },
  { "name": "Menu", "actions": [ { "name": "Back", "type": "Button", "bindings": [ "<Keyboard>/escape" ] } ] } ] })";

TEST_F(ActionTest, AssetFromJsonBuildsMapsActionsAndBindings) {
  LogCapture cap;
  const auto asset = InputActionSet::Parse(kControls, "Controls.actions.json");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->name, "Controls");
  EXPECT_EQ(asset->actionMaps().size(), 2u);
  // Bad parts are logged with the file and skipped; the rest loads.
  EXPECT_EQ(cap.Count(LogLevel::Error, "Controls.actions.json: map 'Player': action 'Jump': unknown control path '<Keyboard>/nokey'"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error, "action 'Crouch': unknown type"), 1);
  EXPECT_EQ(asset->FindAction("Player/Crouch"), nullptr);

  InputAction* jump = asset->FindAction("Player/Jump");
  ASSERT_NE(jump, nullptr);
  // A bare action name finds the same object as the full path, but a path with the wrong map finds
  // nothing.
  EXPECT_EQ(asset->FindAction("Jump"), jump);
  EXPECT_EQ(jump->type(), InputActionType::Button);
  EXPECT_EQ(jump->bindings().size(), 2u);
  EXPECT_EQ(asset->FindAction("Menu/Jump"), nullptr);
  ASSERT_NE(asset->FindAction("Move"), nullptr);
  // A composite counts as one binding, here the second, and holds its four directions as parts.
  EXPECT_EQ(asset->FindAction("Move")->bindings()[1].parts.size(), 4u);

  // Only this map is enabled, which is why Back is still off at the end.
  asset->FindActionMap("Player")->Enable();
  Record(*jump);
  Record(*asset->FindAction("Look"));
  Key(nextFrame(), KeyCode::Space, true);
  Key(nextFrame(), KeyCode::D, true);
  InputEvent mouse;
  mouse.type = InputEventType::MouseMove;
  // The first position only places the pointer and raises no look change. The second frame then
  // gives (14, 13) - (10, 10) = (4, 3). Move is not recorded, so the D key adds nothing to the
  // log.
  mouse.position = Vector2(10.0f, 10.0f);
  script->Add(nextFrame(), mouse);
  Frame();
  mouse.position = Vector2(14.0f, 13.0f);
  script->Add(nextFrame(), mouse);
  Frame();
  EXPECT_EQ(log.size(), 3u);  // jump started+performed, then one look change
  EXPECT_TRUE(asset->FindAction("Move")->IsPressed());
  EXPECT_FALSE(asset->FindAction("Back")->enabled());
  EXPECT_EQ(values.back().x, 4.0f);
  EXPECT_EQ(values.back().y, 3.0f);
}

TEST(InputActionSetFile, MalformedFilesGiveNullAndNameTheFile) {
  struct Case {
    std::string text;
    const char* why;
  };
  // 1e400 is beyond the range of a double. The 300 brackets are all closed, so depth is the only
  // fault: with the object and the outer array they nest 302 deep.
  const Case cases[] = {
      {"{ \"maps\": [", "malformed JSON"},
      {R"({ "maps": [], "version": 1e400 })", "malformed JSON: number overflow"},
      {"{ \"maps\": [" + std::string(300, '[') + std::string(300, ']') + "] }", "malformed JSON: nested deeper than 256"},
      {"[]", "an input action asset must be an object with a 'maps' array"},
      {R"({ "maps": 3 })", "an input action asset must be an object with a 'maps' array"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string file = dir.File("Broken.actions.json");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. Each case overwrites the same file.
    std::ofstream(file) << c.text;
    LogCapture cap;
    EXPECT_EQ(InputActionSet::LoadFile(file), nullptr) << c.text;
    EXPECT_EQ(cap.Count(LogLevel::Error, file + ": " + c.why), 1) << c.text;
  }
  LogCapture cap;
  EXPECT_EQ(InputActionSet::LoadFile(dir.File("Missing.actions.json")), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Missing.actions.json"), 1);
}

TEST(InputActionSetFile, LoadsThroughResources) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Input");
  std::ofstream(dir.File("Input/Controls.actions.json")) << kControls;
  const std::string oldRoot = Content::Root();
  Content::SetRoot(dir.Path().string());
  RegisterInputActionLoader();
  const auto asset = Resources::Load<InputActionSet>("Input/Controls");
  // The cache and the root are put back before the assertion, because a failed ASSERT returns at
  // once and would leave later tests on the temporary folder.
  Resources::ClearCache();
  Content::SetRoot(oldRoot);
  ASSERT_NE(asset, nullptr);
  EXPECT_NE(asset->FindAction("Player/Move"), nullptr);
}

}  // namespace
}  // namespace engine::test
