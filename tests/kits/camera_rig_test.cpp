// Camera rig: pose behind and above a moving target, damping, the main camera, no target.
#include <gtest/gtest.h>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "engine/kits/camera_rig/camera_rig.h"
#include "engine/render/camera.h"

namespace {

using namespace engine;

// Moves a target, runs a frame and compares the rig and main camera with positions worked out by
// hand. Vectors are compared axis by axis within an absolute tolerance, since the rig's pose comes
// from float rotations. The fixture turns damping off so that one frame reaches the full pose; the
// damping test turns it on again. Poses change only when a frame runs, so tests set the target
// first, then step. The final test builds its rig from a template instead.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A target, an undamped rig following it and a main camera.
class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() {
    target = GameObject::Create("Target")->transform();
    rig = GameObject::Create("Rig")->AddComponent<CameraRig>();
    // With these values a target at the origin facing +z puts the rig at (0.5, 1.5, -4).
    rig->cameraDistance = 4;
    rig->shoulderOffset = Vector3(0.5f, 0, 0);
    rig->verticalArmLength = 1.5f;
    rig->damping = Vector3::zero;
    rig->SetFollow(target);
    GameObject* camObj = GameObject::Create("Main Camera");
    // The rig is never handed this camera; the tag marks it as the main one.
    camObj->SetTag(Camera::kMainCameraTag);
    camera = camObj->AddComponent<Camera>();
  }

  void Frame() { world.RunFrame(1.0f / 60); }
  /// Whether the rig looks straight at the target.
  void ExpectLooksAtTarget() {
    // Aims at the target's own position, not at the raised point the rig is measured from.
    const Vector3 toTarget = (target->position() - rig->transform()->position()).normalized();
    ExpectNear(rig->transform()->forward(), toTarget);
  }

  World world;
  Transform* target = nullptr;
  CameraRig* rig = nullptr;
  Camera* camera = nullptr;
};

TEST_F(CameraRigTest, StandsBehindAndAboveAMovingTargetLookingAtIt) {
  struct Case {
    Vector3 position;
    float yaw;
    Vector3 expected;
  };
  // In the second case 4 m back along x gives 10 - 4 = 6, 0.5 m to the right gives 5 - 0.5 = 4.5,
  // and the arm lifts 2 to 3.5.
  const Case cases[] = {
      {{0, 0, 0}, 0, {0.5f, 1.5f, -4}},
      {{10, 2, 5}, 90, {6, 3.5f, 4.5f}},    // forward is +x, right is -z
      {{-3, 0, 1}, 180, {-3.5f, 1.5f, 5}},  // forward is -z, right is -x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    target->SetPositionAndRotation(c.position, Quaternion::Euler(0, c.yaw, 0));
    Frame();
    ExpectNear(rig->transform()->position(), c.expected);
    ExpectLooksAtTarget();
    // Measured from the top of the vertical arm, the rig is 4 m back and 0.5 m sideways, so about
    // 4.03 m away.
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), c.position + Vector3(0, 1.5f, 0)),
                std::sqrt(4.0f * 4.0f + 0.5f * 0.5f), 1e-4f);
  }
}

TEST_F(CameraRigTest, MovesTheMainCameraToItsPose) {
  target->SetPosition({1, 0, 1});
  Frame();
  // The camera must take the pose after the rig has moved in the same frame, or it would trail by
  // one.
  ExpectNear(camera->transform()->position(), rig->transform()->position());
  EXPECT_EQ(camera->transform()->rotation(), rig->transform()->rotation());
}

TEST_F(CameraRigTest, DampingLagsBehindAJumpThenCatchesUp) {
  rig->damping = Vector3(0.2f, 0.2f, 0.2f);
  Frame();
  ExpectNear(rig->transform()->position(), {0.5f, 1.5f, -4});  // the first frame snaps

  target->SetPosition({0, 0, 10});
  Frame();
  // The jump opens a gap of 10 m; this is what remains after one damped frame.
  const float lag = Vector3::Distance(rig->transform()->position(), rig->DesiredPosition());
  EXPECT_GT(lag, 5.0f) << "one frame closes only part of the gap";
  EXPECT_LT(lag, 10.0f);
  // Only the position lags: the rig already faces the target's new place.
  ExpectLooksAtTarget();
  // Sixty frames make 1 s, five times the damping value of 0.2.
  for (int i = 0; i < 60; ++i) Frame();
  ExpectNear(rig->transform()->position(), {0.5f, 1.5f, 6}, 1e-2f);
}

TEST_F(CameraRigTest, WithoutATargetLeavesEverythingWhereOtherCodePutIt) {
  Frame();
  const Vector3 set(7, 8, 9);
  const Quaternion turned = Quaternion::Euler(10, 20, 0);
  for (bool destroyTarget : {false, true}) {
    SCOPED_TRACE(destroyTarget);
    if (destroyTarget) {
      // The first pass cleared the target, so it is followed again before being destroyed;
      // follow() must then give null, not a dead pointer.
      rig->SetFollow(target);
      Object::DestroyImmediate(target->gameObject());
    } else {
      rig->SetFollow(nullptr);
    }
    // Set by hand before the frame, so a rig that still wrote its pose would overwrite these.
    rig->transform()->SetPositionAndRotation(set, turned);
    camera->transform()->SetPosition({1, 1, 1});
    Frame();
    EXPECT_EQ(rig->follow(), nullptr);
    ExpectNear(rig->transform()->position(), set);
    EXPECT_EQ(rig->transform()->rotation(), turned);
    ExpectNear(camera->transform()->position(), {1, 1, 1});
  }
}

TEST(CameraRigContentTest, TemplateSetsTheFollowedTransformOfTheCopy) {
  World world;
  RegisterCameraRigTypes();
  auto tmpl = Template::Parse(R"({"name": "Player", "children": [{"name": "Body"}, {"name": "Rig", "components": [
      {"type": "CameraRig", "fields": {"follow": {"path": "Body"}, "cameraDistance": 7, "shoulderOffset": [1, 0, 0]}}]}]})",
                              "rig test template");
  ASSERT_TRUE(tmpl);
  GameObject* copy = Instantiate(*tmpl);
  auto* rig = copy->transform()->Find("Rig")->gameObject()->GetComponent<CameraRig>();
  ASSERT_NE(rig, nullptr);
  // The path must resolve inside the copy, to the Body next to this Rig.
  EXPECT_EQ(rig->follow(), copy->transform()->Find("Body"));
  EXPECT_EQ(rig->cameraDistance, 7);
  EXPECT_EQ(rig->shoulderOffset, Vector3(1, 0, 0));
}

}  // namespace
