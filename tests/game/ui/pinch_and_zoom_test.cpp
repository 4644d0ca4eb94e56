// The pinch zoom on a camera: two fingers spreading narrow the view by a tenth of a degree a pixel,
// one or three fingers do nothing, the mouse wheel zooms without touch, and the bounds hold.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/ui/pinch_and_zoom.h"
#include "tests/support/ui_fixture.h"

using namespace engine;
using namespace game;

namespace {

// Puts a camera at 60 degrees and the zoom component on one object, then feeds it scripted touches
// and wheel events or calls its zoom method directly. The result is read from the camera's field
// of view, which is set back to 60 before each measured case.
class Pinch : public engine::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* go = GameObject::Create("Camera");
    cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(60);
    zoom = go->AddComponent<PinchAndZoom>();
    Frame();
  }
  Camera* cam = nullptr;
  PinchAndZoom* zoom = nullptr;
};

TEST_F(Pinch, TwoFingersChangeTheViewByTheirDistance) {
  // The change is the growth of the finger distance times 0.1, subtracted from 60. From 100 to 110
  // px gives 60 - 1 = 59; from 300 to 260 px gives 60 + 4 = 64; a parallel move keeps 300 px and
  // changes nothing.
  const struct {
    const char* name;
    std::vector<std::pair<Vector2, Vector2>> moves;
    float fov;
  } rows[] = {
      {"one still, one 10 px apart", {{{500, 900}, {500, 900}}, {{600, 900}, {610, 900}}}, 59.0f},
      {"both 20 px together", {{{400, 900}, {420, 900}}, {{700, 900}, {680, 900}}}, 64.0f},
      {"moved side by side", {{{400, 900}, {450, 950}}, {{700, 900}, {750, 950}}}, 60.0f},
      {"one finger", {{{400, 900}, {300, 900}}}, 60.0f},
      {"three fingers", {{{400, 900}, {300, 900}}, {{600, 900}, {700, 900}}, {{800, 900}, {900, 900}}}, 60.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    cam->SetFieldOfView(60);
    const int f = nextFrame();
    int id = 0;
    for (const auto& [from, to] : r.moves) {
      At(f, InputEventType::TouchBegin, from, id);
      At(f + 1, InputEventType::TouchMove, to, id);
      At(f + 2, InputEventType::TouchEnd, to, id);
      ++id;
    }
    // These two frames play the touch begin and the move. The pair after the check plays the touch
    // end, so the next row starts with no finger down.
    Frame(2);
    EXPECT_NEAR(cam->fieldOfView(), r.fov, 1e-3f);
    Frame(2);
  }
}

TEST_F(Pinch, TheViewStaysWithinItsBoundsAndTheWheelZoomsWithoutTouch) {
  for (float d : {-1e6f, 1e6f, -3.0f}) {
    SCOPED_TRACE(d);
    zoom->Zoom(d, zoom->TouchZoomSpeed);
    EXPECT_GE(cam->fieldOfView(), zoom->ZoomMinBound);
    EXPECT_LE(cam->fieldOfView(), zoom->ZoomMaxBound);
  }
  cam->SetFieldOfView(60);
  // A speed of 1 and a huge negative distance drive the view to its lower bound, 0.1 degrees.
  zoom->Zoom(-1e6f, 1);
  EXPECT_NEAR(cam->fieldOfView(), 0.1f, 1e-4f);

  Input::SetTouchSupported(false);
  cam->SetFieldOfView(60);
  InputEvent wheel;
  wheel.type = InputEventType::Scroll;
  wheel.delta = Vector2(0, 1);
  script->Add(nextFrame(), wheel);
  Frame();
  EXPECT_NEAR(cam->fieldOfView(), 75.0f, 1e-3f) << "one notch of the wheel, 15 degrees";
}

}  // namespace
