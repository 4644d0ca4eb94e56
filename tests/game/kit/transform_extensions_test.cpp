// Hierarchy helpers: path walking, tag lookups, depth and following a target.
#include <gtest/gtest.h>

#include "game/kit/transform_extensions.h"

using namespace engine;
using game::TransformExtensions;

namespace {

// Gives each test a fresh five-object hierarchy for the path, tag, depth and follow helpers.
// Members are initialised in declaration order, so the world exists before any object is created
// and a parent before its children.
struct Tree : ::testing::Test {
  World world;
  // root ─ a ─ (x)      root ─ b ─ c
  Transform* root = GameObject::Create("root")->transform();
  Transform* a = GameObject::Create("a", root)->transform();
  Transform* x = GameObject::Create("x", a)->transform();
  Transform* b = GameObject::Create("b", root)->transform();
  Transform* c = GameObject::Create("c", b)->transform();
};

}  // namespace

TEST_F(Tree, FindByPathTable) {
  struct Case {
    Transform* from;
    const char* path;
    Transform* want;
  };
  // A first part that matches nothing ends the walk, so the later ".." in "missing/../x" cannot
  // lead back to x.
  const Case cases[] = {
      {a, "../b/c", c},          // sibling's child
      {a, "x", x},
      {a, "missing/../x", nullptr},  // a missing first part gives none at once
      {root, "..", nullptr},     // no parent
      {root, "/c", c},           // leading slash: anywhere in the scene
      {root, "/nobody", nullptr},
      {a, "", nullptr},
      {c, "../..", root},
  };
  for (const Case& k : cases) EXPECT_EQ(TransformExtensions::FindByPath(k.from, k.path), k.want) << k.path;
}

TEST_F(Tree, TagLookupsDepthAndRoot) {
  b->gameObject()->SetTag("Enemy");
  EXPECT_EQ(TransformExtensions::FindBrotherWithTag(a, {"Player", "Enemy"}), b);
  EXPECT_EQ(TransformExtensions::FindBrotherWithTag(root, {"Untagged"}), nullptr) << "top level has no brothers";
  EXPECT_EQ(TransformExtensions::FindChildWithTag(root, {"Enemy"}), b);
  EXPECT_EQ(TransformExtensions::FindChildWithTag(root, {"Nope"}), nullptr);
  // Depth counts the parents above a transform: c, then b, then root gives 2.
  EXPECT_EQ(TransformExtensions::GetDepth(c), 2);
  EXPECT_EQ(TransformExtensions::GetDepth(nullptr), 0);
  EXPECT_EQ(TransformExtensions::FindRootParent(c), root);
  EXPECT_EQ(TransformExtensions::FindRootParent(root), nullptr);
  // Root has a Transform itself, so getting a shows that only direct children are searched, in
  // order.
  EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<Transform>(root), a);
}

TEST_F(Tree, FollowToTargetClampsForce) {
  x->SetPosition({0, 0, 0});
  c->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
  // A quarter of the way: 10 * 0.25 = 2.5 along x and 90 * 0.25 = 22.5 degrees of yaw.
  TransformExtensions::FollowToTarget(x, c, 0.25f, true);
  EXPECT_LT(Vector3::Distance(x->position(), {2.5f, 0, 0}), 1e-4f);
  EXPECT_NEAR(x->eulerAngles().y, 22.5f, 0.01f);
  // A force of 3 counts as 1. Unclamped, x would overshoot to 2.5 + 3 * 7.5 = 25.
  TransformExtensions::FollowToTarget(x, c, 3.0f, true);
  EXPECT_LT(Vector3::Distance(x->position(), {10, 0, 0}), 1e-4f);
}
