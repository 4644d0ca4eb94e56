// Buttons, toggles and sliders driven from code, each from its own header alone.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine::test {
namespace {

// Three of the four rows break one condition and expect no click; the "ready" row breaks none and
// expects one. The second press runs with everything switched back on, so only the removal of the
// listener can explain an unchanged count.
TEST(UiControls, ButtonPressClicksOnlyWhenActiveEnabledAndInteractable) {
  struct Case {
    const char* name;
    bool active, enabled, interactable;
    int clicks;
  };
  const Case cases[] = {{"ready", true, true, true, 1},
                        {"inactive object", false, true, true, 0},
                        {"disabled", true, false, true, 0},
                        {"not interactable", true, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    auto* button = RectTransform::Create("Play")->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->gameObject()->SetActive(c.active);
    button->SetEnabled(c.enabled);
    button->SetInteractable(c.interactable);
    button->Press();
    EXPECT_EQ(clicks, c.clicks);
    button->onClick.RemoveAllListeners();
    button->gameObject()->SetActive(true);
    button->SetEnabled(true);
    button->SetInteractable(true);
    button->Press();
    EXPECT_EQ(clicks, c.clicks) << "removed listeners stay silent";
  }
}

TEST(UiControls, ToggleStateGraphicAndGroup) {
  World world;
  RectTransform* root = RectTransform::Create("Tabs");
  auto* group = root->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  std::vector<bool> firstChanges;
  for (int i = 0; i < 3; ++i) {
    auto* t = RectTransform::Create("Tab", root)->gameObject()->AddComponent<Toggle>();
    // Each toggle is forced off before it joins, so the group starts with none on whatever a new
    // toggle's own default is.
    t->SetIsOnWithoutNotify(false);
    t->SetGroup(group);
    tabs.push_back(t);
  }
  tabs[0]->onValueChanged.AddListener([&](bool on) { firstChanges.push_back(on); });
  auto* check = RectTransform::Create("Check", tabs[0]->transform())->gameObject()->AddComponent<Graphic>();
  tabs[0]->SetGraphic(check);
  EXPECT_FALSE(check->enabled()) << "the graphic takes the state when set";

  tabs[0]->SetIsOn(true);
  EXPECT_TRUE(check->enabled());
  // Turning tabs[2] on silently still makes the group switch tabs[0] off, but tabs[0] raises no
  // event for it: its record keeps just the true from its own SetIsOn.
  tabs[2]->SetIsOnWithoutNotify(true);
  EXPECT_FALSE(tabs[0]->isOn()) << "the group turns the others off";
  EXPECT_FALSE(check->enabled());
  EXPECT_EQ(firstChanges, (std::vector<bool>{true})) << "a silent switch in the group stays silent";
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{tabs[2]});

  Object::DestroyImmediate(tabs[2]->gameObject());
  EXPECT_EQ(group->toggles().size(), 2u) << "a destroyed toggle leaves its group";
  EXPECT_FALSE(group->AnyTogglesOn());
  tabs[1]->SetIsOn(true);
  // Were tabs[1] still a member, turning tabs[0] on would switch it off.
  tabs[1]->SetGroup(nullptr);
  tabs[0]->SetIsOn(true);
  EXPECT_TRUE(tabs[1]->isOn()) << "a toggle that left the group is not turned off";
}

TEST(UiControls, SliderClampsRoundsAndPlacesFillAndHandle) {
  using D = Slider::Direction;
  // Here set is the requested value and value what remains after clamping and rounding. The last
  // four fields are anchors on one axis, 0 for x and 1 for y; both handle anchors share one
  // number.
  struct Case {
    float min, max;
    bool whole;
    D direction;
    float set, value, normalized;
    int axis;
    float fillMin, fillMax, handle;
  };
  // The reversed directions fill from the far end: RightToLeft at 0.25 fills 0.75 to 1 with the
  // handle at 1 - 0.25. For 10..0 the value ends at min, so it normalizes to 0, and the empty
  // range 5..5 also gives 0 rather than a division by zero.
  const Case cases[] = {
      {0, 1, false, D::LeftToRight, 0.25f, 0.25f, 0.25f, 0, 0, 0.25f, 0.25f},
      {0, 1, false, D::RightToLeft, 0.25f, 0.25f, 0.25f, 0, 0.75f, 1, 0.75f},
      {0, 1, false, D::BottomToTop, 2, 1, 1, 1, 0, 1, 1},
      {0, 1, false, D::TopToBottom, -1, 0, 0, 1, 1, 1, 1},
      {0, 10, true, D::LeftToRight, 6.5f, 6, 0.6f, 0, 0, 0.6f, 0.6f},  // half to even
      {0, 10, true, D::LeftToRight, 7.5f, 8, 0.8f, 0, 0, 0.8f, 0.8f},
      {10, 0, false, D::LeftToRight, 20, 10, 0, 0, 0, 0, 0},  // min above max still clamps
      {5, 5, false, D::LeftToRight, 7, 5, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.min << ".." << c.max << " set " << c.set << " direction "
                                    << static_cast<int>(c.direction));
    World world;
    RectTransform* bar = RectTransform::Create("Bar");
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    RectTransform* fill = RectTransform::Create("Fill", bar);
    RectTransform* handle = RectTransform::Create("Handle", bar);
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    // Range, rounding and direction are set before the listener is added, so value changes they
    // cause are not recorded.
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetDirection(c.direction);
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    // A set that ends on the value already held must raise no event, so the expected record
    // depends on this earlier value. Setting -1 on 0..1, for instance, clamps to 0.
    const float before = slider->value();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    EXPECT_NEAR(slider->normalizedValue(), c.normalized, 1e-6f);
    EXPECT_EQ(changes, before == c.value ? std::vector<float>{} : std::vector<float>{c.value});
    EXPECT_NEAR(fill->anchorMin()[c.axis], c.fillMin, 1e-6f);
    EXPECT_NEAR(fill->anchorMax()[c.axis], c.fillMax, 1e-6f);
    EXPECT_NEAR(handle->anchorMin()[c.axis], c.handle, 1e-6f);
    EXPECT_NEAR(handle->anchorMax()[c.axis], c.handle, 1e-6f);
    slider->SetValueWithoutNotify(c.min);
    EXPECT_EQ(changes.size(), before == c.value ? 0u : 1u) << "a silent set raises nothing";
  }
}

}  // namespace
}  // namespace engine::test
