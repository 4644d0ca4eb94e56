// Input configuration: device settings copied from the manager's template tree by player index,
// input and device name; missing or mismatched templates leave devices as they are.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/controls_types.h"
#include "game/controls/input_configuration_controller.h"
#include "game/controls/manager_input_controller.h"
#include "game/controls/mechanical_controllers.h"
#include "game/controls/player_camera_controller.h"
#include "game/controls/touchscreen_controllers.h"
#include "tests/support/scripted_world_fixture.h"

namespace game {
namespace {

using namespace engine;

// Tests build two trees, the manager's templates and a player's rig, with matching object names. A
// frame, or a direct call to ApplyInputConfiguration, then copies settings from the first to the
// second.
class ConfigTest : public engine::test::ScriptedWorldTest {
 protected:
  void SetUp() override {
    ScriptedWorldTest::SetUp();
    RegisterControlsTypes();
  }

  // A null parent makes a root object.
  static GameObject* Child(GameObject* parent, const char* name) {
    return GameObject::Create(name, parent ? parent->transform() : nullptr);
  }
  /// The manager's template "Player<index>/Movement/Keyboard", reading its own arrow keys.
  MechanicalDirection2DController* Template(int index, const char* left, float sensitivity) {
    // The manager is made on the first call and shared by later ones, so templates for several
    // players hang under one tree.
    if (!manager) manager = Child(nullptr, "InputManager")->AddComponent<ManagerInputController>();
    GameObject* player = Child(manager->gameObject(), ("Player" + std::to_string(index)).c_str());
    // The three object names, player, input and device, are the whole key by which a template is
    // found.
    auto* keyboard = Child(Child(player, "Movement"), "Keyboard")->AddComponent<MechanicalDirection2DController>();
    keyboard->HorizontalNegativeName = left;
    keyboard->HorizontalPositiveName = "d";
    keyboard->HorizontalSensitivity = sensitivity;
    keyboard->DeviceIndex = index;
    keyboard->VirtualInput.Direction = Vector2(5, 5);  // the template's own holder, never copied
    return keyboard;
  }

  /// A camera rig for a player with a layout holding a "Movement" input of three devices.
  struct Rig {
    MechanicalDirection2DController* keyboard;
    MechanicalDirection2DController* gamepad;
    TouchscreenJoystickController* touch;
  };
  Rig PlayerRig(int playerIndex) {
    GameObject* rig = Child(nullptr, "CameraRig");
    // The player index sits on the rig's root while the configuration component sits on the layout
    // below it, so the index has to be found up the hierarchy.
    rig->AddComponent<PlayerCameraController>()->PlayerIndex = playerIndex;
    GameObject* layout = Child(rig, "Layout");
    layout->AddComponent<InputConfigurationController>();
    GameObject* movement = Child(layout, "Movement");
    Rig r;
    r.keyboard = Child(movement, "Keyboard")->AddComponent<MechanicalDirection2DController>();
    // A marker that no template uses: if it is still there afterwards, the device was not
    // configured.
    r.keyboard->HorizontalNegativeName = "own";
    r.gamepad = Child(movement, "Gamepad")->AddComponent<MechanicalDirection2DController>();
    r.gamepad->HorizontalNegativeName = "leftStick/x";
    r.gamepad->HorizontalPositiveName = "leftStick/x";
    // The touch widget is made through RectTransform::Create, which gives its object a rect.
    r.touch = RectTransform::Create("Touchscreen", movement->transform())
                  ->gameObject()
                  ->AddComponent<TouchscreenJoystickController>();
    r.touch->HorizontalSensitivity = 0.02f;
    return r;
  }

  ManagerInputController* manager = nullptr;
};

TEST_F(ConfigTest, DevicesTakeTheTemplateOfTheirPlayerAndKeepTheirOwnValueHolder) {
  Template(0, "a", 2.0f);
  Template(1, "left", 3.0f);
  const Rig rigs[] = {PlayerRig(0), PlayerRig(1)};
  // This value differs from the templates' (5, 5), so a copied holder would show.
  for (const Rig& rig : rigs) rig.keyboard->VirtualInput.Direction = Vector2(0.25f, 0);
  // Capturing starts after the trees are built, so the counts below cover the configuring frame
  // alone.
  LogCapture log;
  Frame();
  for (int playerIndex : {0, 1}) {
    SCOPED_TRACE(playerIndex);
    const Rig& rig = rigs[playerIndex];
    EXPECT_EQ(rig.keyboard->HorizontalNegativeName, playerIndex == 0 ? "a" : "left");
    EXPECT_FLOAT_EQ(rig.keyboard->HorizontalSensitivity, playerIndex == 0 ? 2.0f : 3.0f);
    EXPECT_EQ(rig.keyboard->HorizontalPositiveName, "d");
    // The device index is copied as well, which makes each player's keyboard settings point at
    // that player's device.
    EXPECT_EQ(rig.keyboard->DeviceIndex, playerIndex);
    EXPECT_TRUE(rig.keyboard->VirtualInput.Direction == Vector2(0.25f, 0)) << "the holder is the device's own";
    EXPECT_EQ(rig.keyboard->VirtualInput.Type, AvatarOverallInput::InputType::Direction);

    // No template for the gamepad: one line naming it; the touch screen has none and says nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Input config not found! playerIndex = " + std::to_string(playerIndex)), 1);
    EXPECT_TRUE(log.Contains("Input config not found! playerIndex = " + std::to_string(playerIndex) +
                             " input name = Movement device name = Gamepad"));
    EXPECT_EQ(rig.gamepad->HorizontalNegativeName, "leftStick/x");
    EXPECT_FLOAT_EQ(rig.touch->HorizontalSensitivity, 0.02f);
  }
  // One warning for each player's gamepad and none for the touch screens, counted over both
  // players together.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Input config not found!"), 2);
}

TEST_F(ConfigTest, ApplyFindsTheTemplateByThreeNamesAndRefusesAnotherClass) {
  Template(0, "a", 2.0f);
  GameObject* player0 = manager->transform()->Find("Player0")->gameObject();
  Child(Child(player0, "Empty"), "Keyboard");  // no device on it
  Child(Child(player0, "Jump"), "Keyboard")->AddComponent<MechanicalButtonController>()->Name = "space";
  // The target stands outside any rig, because the names are passed in the call and not read from
  // its parents.
  auto* target = GameObject::Create("Keyboard")->AddComponent<MechanicalDirection2DController>();
  target->HorizontalNegativeName = "own";
  target->DeviceIndex = 3;

  struct Case {
    int player;
    const char* input;
    const char* device;
    int errors;  // lines logged by the manager itself
  };
  // The first row differs from the successful call at the end only in its player, so each part of
  // the key is shown to matter.
  const Case misses[] = {
      {1, "Movement", "Keyboard", 0},  // no such player
      {0, "Look", "Keyboard", 0},      // no such input
      {0, "Movement", "Mouse", 0},     // no such device
      {0, "Empty", "Keyboard", 0},     // an object without a device
      {0, "Jump", "Keyboard", 1},      // a device of another class
  };
  for (const Case& c : misses) {
    SCOPED_TRACE(std::string(c.input) + "/" + c.device);
    // A fresh capture for each row keeps an error of one miss out of the next count.
    LogCapture log;
    EXPECT_FALSE(manager->ApplyInputConfiguration(target, c.player, c.input, c.device));
    EXPECT_EQ(target->HorizontalNegativeName, "own");
    EXPECT_EQ(target->DeviceIndex, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
  }
  // The same target now takes the template, which shows that the misses left it unchanged because
  // of their keys and not because it could not be written.
  EXPECT_TRUE(manager->ApplyInputConfiguration(target, 0, "Movement", "Keyboard"));
  EXPECT_EQ(target->HorizontalNegativeName, "a");
  EXPECT_EQ(target->DeviceIndex, 0);
}

TEST_F(ConfigTest, ReferencesIntoTheTemplateTreeAreNotCopied) {
  manager = Child(nullptr, "InputManager")->AddComponent<ManagerInputController>();
  GameObject* jump = Child(Child(manager->gameObject(), "Player0"), "Jump");
  GameObject* templateObject = RectTransform::Create("Touchscreen", jump->transform())->gameObject();
  auto* templ = templateObject->AddComponent<TouchscreenButtonController>();
  templ->button = templateObject->AddComponent<Button>();
  // A plain value that must arrive: without it the button check below would also pass if nothing
  // had been copied.
  templ->DeviceIndex = 2;
  GameObject* own = RectTransform::Create("Touchscreen")->gameObject();
  auto* device = own->AddComponent<TouchscreenButtonController>();
  // Device and template each point at a Button on their own object; a copied reference would make
  // this device answer to a widget in the template tree.
  auto* ownButton = own->AddComponent<Button>();
  device->button = ownButton;
  EXPECT_TRUE(manager->ApplyInputConfiguration(device, 0, "Jump", "Touchscreen"));
  EXPECT_EQ(device->DeviceIndex, 2);
  EXPECT_EQ(device->button.Get(), ownButton) << "its own button, not the template's";
}

TEST_F(ConfigTest, TheManagerHandleFollowsTheLatestLiveManager) {
  // No frame runs between these steps, so the handle must change as soon as a manager is added or
  // destroyed.
  auto* first = Child(nullptr, "First")->AddComponent<ManagerInputController>();
  EXPECT_EQ(ManagerInputController::Instance.Get(), first);
  auto* second = Child(nullptr, "Second")->AddComponent<ManagerInputController>();
  EXPECT_EQ(ManagerInputController::Instance.Get(), second);
  // Only the manager that the handle points at may clear it; otherwise removing the first would
  // cut off the second, which is still alive.
  Object::DestroyImmediate(first->gameObject());
  EXPECT_EQ(ManagerInputController::Instance.Get(), second) << "an older manager going away changes nothing";
  Object::DestroyImmediate(second->gameObject());
  EXPECT_FALSE(ManagerInputController::Instance);

  // Without a manager the configuration skips with one line and the devices keep their settings.
  const Rig rig = PlayerRig(0);
  LogCapture log;
  Frame();
  // One line for the whole rig, although it holds three devices: the configuration stops before it
  // looks at any of them.
  EXPECT_EQ(log.Entries().size(), 1u);
  EXPECT_TRUE(log.Contains("no ManagerInputController"));
  EXPECT_EQ(rig.keyboard->HorizontalNegativeName, "own");
}

}  // namespace
}  // namespace game
