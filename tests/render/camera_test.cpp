/*
 * Checks how a camera maps points between world, viewport and screen space, builds rays and is
 * picked as the main camera. The fixture resets process state around a test and holds a World
 * while it runs. The mapping tests walk tables of cases, comparing with hand-worked points or
 * sending points through a mapping and back; z carries depth along the camera's forward axis. The
 * last test changes one scene step by step, so its expectations depend on statement order.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/screen.h"
#include "engine/core/core.h"
#include "engine/process/process_state.h"

namespace engine {
namespace {

// Tangent of half a 60 degree vertical view angle. No test sets that angle, so the expected points
// rest on the camera's default. At depth 10 the top edge is 10 * 0.577 = 5.77 above the axis.
constexpr float kTan30 = 0.57735027f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
  EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
      << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

class CameraTest : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture, world included, before SetUp and destroys it after TearDown, so
  // both resets run while the World exists.
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }

  Camera* MakeCamera(const std::string& name = "Camera", const Vector3& position = Vector3::zero,
                     const Quaternion& rotation = Quaternion::identity) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go->AddComponent<Camera>();
  }

  World world;
};

TEST_F(CameraTest, EdgesOfTheViewLandOnTheEdgesOfTheScreen) {
  // Independent expectations: vertical field of view, aspect from the screen or target, bottom-left origin.
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    bool orthographic;
    Rect rect;
    int textureWidth;  // 0: draw to the screen
    Vector3 world;
    Vector3 screen;
  };
  const float portrait = 1080.0f / 1920.0f;
  // Half-width is half-height times aspect: in portrait at depth 10 the right edge is 5.77 *
  // 0.5625 = 3.25. The half-screen rect is 540 by 1920, which halves the aspect, yet its right
  // edge is still pixel 1080 because the area starts at 540. The orthographic case expects a
  // half-height of 5 whatever the depth.
  const Case cases[] = {
      {"top centre", 1080, 1920, false, {0, 0, 1, 1}, 0, {0, 10 * kTan30, 10}, {540, 1920, 10}},
      {"right middle", 1080, 1920, false, {0, 0, 1, 1}, 0, {10 * kTan30 * portrait, 0, 10}, {1080, 960, 10}},
      {"bottom left", 1080, 1920, false, {0, 0, 1, 1}, 0, {-2 * kTan30 * portrait, -2 * kTan30, 2}, {0, 0, 2}},
      {"landscape right", 1920, 1080, false, {0, 0, 1, 1}, 0, {5 * kTan30 * 1920 / 1080, 0, 5}, {1920, 540, 5}},
      {"right half of the screen", 1080, 1920, false, {0.5f, 0, 0.5f, 1}, 0,
       {10 * kTan30 * portrait * 0.5f, 0, 10}, {1080, 960, 10}},
      {"square target texture", 1080, 1920, false, {0, 0, 1, 1}, 256, {10 * kTan30, 10 * kTan30, 10}, {256, 256, 10}},
      {"orthographic top right", 1080, 1920, true, {0, 0, 1, 1}, 0, {5 * portrait, 5, 3}, {1080, 1920, 3}},
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.screenWidth, c.screenHeight, 420);
    Camera* cam = MakeCamera(c.what);
    cam->SetOrthographic(c.orthographic);
    cam->SetRect(c.rect);
    if (c.textureWidth > 0) cam->SetTargetTexture(RenderTexture::Create("rt", c.textureWidth, c.textureWidth));
    // Screen values reach 1920, where neighbouring floats are about 0.0001 apart, so the tolerance
    // is wider here than on the way back.
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 2e-3f, c.what);
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-4f, c.what);
  }
}

TEST_F(CameraTest, LeftHandedFrameLooksAlongPlusZ) {
  // Turned 90 degrees about up, the camera looks along +x and its right is -z.
  Camera* cam = MakeCamera("turned", {0, 0, -10}, Quaternion::AngleAxis(90, Vector3::up));
  const Vector3 ahead = cam->WorldToViewportPoint({5, 0, -10});
  ExpectNear(ahead, {0.5f, 0.5f, 5}, 1e-5f, "straight ahead");
  EXPECT_GT(cam->WorldToViewportPoint({5, 0, -11}).x, 0.5f) << "-z should be on the right";
  EXPECT_GT(cam->WorldToViewportPoint({5, 1, -10}).y, 0.5f) << "+y should be up";
}

TEST_F(CameraTest, RaysRoundTripsAndPointsBehind) {
  struct Case {
    const char* what;
    Vector3 position;
    Quaternion rotation;
    bool orthographic;
    Rect rect;
  };
  const Case cases[] = {
      {"at the origin", {0, 0, 0}, Quaternion::identity, false, {0, 0, 1, 1}},
      {"moved and turned", {3, 2, -7}, Quaternion::Euler(20, -35, 10), false, {0, 0, 1, 1}},
      {"in a corner of the screen", {-1, 4, 2}, Quaternion::Euler(-10, 120, 0), false, {0.25f, 0.5f, 0.5f, 0.5f}},
      {"orthographic, turned", {3, 2, -7}, Quaternion::Euler(45, 30, 0), true, {0, 0, 1, 1}},
  };
  // Local z is the depth expected back as screen z. The third point lies outside the perspective
  // view, 0.7 being above the half-height 0.8 * 0.577 = 0.46, so the mapping must not clamp.
  const Vector3 inFront[] = {{0, 0, 5}, {1.5f, -2, 12}, {-0.3f, 0.7f, 0.8f}, {4, 3, 40}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.what, c.position, c.rotation);
    cam->SetOrthographic(c.orthographic);
    cam->SetRect(c.rect);
    const Transform* t = cam->transform();

    // Through the centre of the camera's area: from the near plane along forward.
    const Ray centre = cam->ScreenPointToRay(Vector3(cam->pixelRect().center()));
    ExpectNear(centre.direction, t->forward(), 1e-5f, std::string(c.what) + " centre ray direction");
    ExpectNear(centre.origin, t->position() + t->forward() * cam->nearClipPlane(), 1e-5f,
               std::string(c.what) + " centre ray origin");

    // A corner ray passes through what the corner shows at any depth.
    const Ray corner = cam->ViewportPointToRay({1, 1, 0});
    EXPECT_NEAR(corner.direction.magnitude(), 1.0f, 1e-5f) << c.what;
    const Vector3 far = cam->ViewportToWorldPoint({1, 1, 30});
    // The 30 above is depth along forward, not distance along a slanted ray. Projecting onto the
    // direction gives that distance, provided the direction has unit length.
    const float along = Vector3::Dot(far - corner.origin, corner.direction);
    ExpectNear(corner.GetPoint(along), far, 1e-3f, std::string(c.what) + " corner ray");

    for (const Vector3& local : inFront) {
      const Vector3 p = t->TransformPoint(local);
      const Vector3 screen = cam->WorldToScreenPoint(p);
      EXPECT_NEAR(screen.z, local.z, 1e-4f) << c.what;
      ExpectNear(cam->ScreenToWorldPoint(screen), p, 1e-4f, std::string(c.what) + " round trip");

      // The projection matrix agrees with the viewport mapping.
      const Vector3 ndc = cam->projectionMatrix().MultiplyPoint(cam->worldToCameraMatrix().MultiplyPoint3x4(p));
      const Vector3 vp = cam->WorldToViewportPoint(p);
      EXPECT_NEAR(ndc.x, vp.x * 2 - 1, 1e-4f) << c.what;
      EXPECT_NEAR(ndc.y, vp.y * 2 - 1, 1e-4f) << c.what;
    }

    // The step up leaves the depth alone, so z must come out as -4, with its sign kept.
    const Vector3 behind = t->position() - t->forward() * 4 + t->up() * 0.5f;
    EXPECT_NEAR(cam->WorldToScreenPoint(behind).z, -4.0f, 1e-4f) << c.what;

    // Clip depth runs from -1 at the near plane to 1 at the far plane.
    for (const auto& [distance, expected] : {std::pair{cam->nearClipPlane(), -1.0f}, {cam->farClipPlane(), 1.0f}}) {
      // The point is already in camera space, with z positive ahead. Its x and y must not affect
      // the clip depth.
      const Vector3 ndc = cam->projectionMatrix().MultiplyPoint({0.1f, 0.1f, distance});
      EXPECT_NEAR(ndc.z, expected, 1e-4f) << c.what << " at distance " << distance;
    }
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera("untagged");
  Camera* disabled = MakeCamera("disabled");
  disabled->gameObject()->SetTag("MainCamera");
  disabled->SetEnabled(false);
  GameObject* off = GameObject::Create("off", nullptr, false);
  off->AddComponent<Camera>();
  off->SetTag("MainCamera");
  Camera* first = MakeCamera("first");
  first->gameObject()->SetTag("MainCamera");
  Camera* second = MakeCamera("second");
  second->gameObject()->SetTag("MainCamera");

  EXPECT_EQ(Camera::main(), first);
  // Creation order, without the disabled camera and the one on the inactive object.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged, first, second}));

  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetTag("Untagged");  // the tag is read when asked
  EXPECT_EQ(Camera::main(), nullptr);
  // Activating the object makes its camera the sole enabled one with the tag, since second has
  // lost the tag and first is disabled.
  off->SetActive(true);
  EXPECT_EQ(Camera::main(), off->GetComponent<Camera>());
  Object::DestroyImmediate(off);
  EXPECT_EQ(Camera::main(), nullptr);
  // The tag does not matter for the count: untagged and second remain, while first and disabled
  // are switched off.
  EXPECT_EQ(Camera::allCamerasCount(), 2);
}

}  // namespace
}  // namespace engine
