#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/scripted_world_fixture.h"

#include "engine/app/screen.h"
#include "engine/core/core.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/process/process_state.h"
#include "engine/ui/ui.h"

namespace engine::test {

/// Scripted frames on the headless 1080x1920 screen, with helpers to build canvases and touch them.
class UiTest : public ScriptedWorldTest {
 protected:

  void At(int frame, InputEventType type, Vector2 p, int finger = 0) {
    InputEvent e;
    e.type = type;
    e.fingerId = finger;
    e.position = p;
    script->Add(frame, e);
  }
  /// A finger down and up at the point over two frames.
  void Tap(Vector2 p) {
    const int f = nextFrame();
    At(f, InputEventType::TouchBegin, p);
    At(f + 1, InputEventType::TouchEnd, p);
    Frame(2);
  }
  /// A finger pressed at `from`, moved to `to` in `steps` frames, then lifted.
  void Drag(Vector2 from, Vector2 to, int steps = 4) {
    int f = nextFrame();
    At(f, InputEventType::TouchBegin, from);
    for (int i = 1; i <= steps; ++i)
      At(f + i, InputEventType::TouchMove, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    At(f + steps + 1, InputEventType::TouchEnd, to);
    Frame(steps + 2);
  }

  /// An overlay canvas covering the screen, with an event system.
  Canvas* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
    if (!EventSystem::current()) GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    RectTransform* rt = RectTransform::Create(name);
    auto* canvas = rt->gameObject()->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return canvas;
  }
  /// A box placed by its bottom-left corner in the parent's rect (pixels on a full-screen canvas).
  static RectTransform* Box(Transform* parent, const char* name, Rect r) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->SetAnchors(Vector2::zero, Vector2::zero);
    rt->SetPivot(Vector2::zero);
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.position());
    return rt;
  }
  /// A button with an image, counting its clicks into `clicks`.
  static Button* MakeButton(Transform* parent, const char* name, Rect r, int* clicks = nullptr) {
    RectTransform* rt = Box(parent, name, r);
    rt->gameObject()->AddComponent<Image>();
    auto* b = rt->gameObject()->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

};

}  // namespace engine::test
