/*
 * Checks that a material keeps offset and scale per texture name and that the main texture
 * accessors are another way to reach "_MainTex". It also checks that a copy starts with the
 * original's tiling and then goes its own way.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MaterialTest, TextureOffsetAndScaleAreKeptPerTextureName) {
  Material m("Crate");
  // Reading a name that was not set gives the neutral tiling, offset 0 and scale 1.
  for (const char* name : {"_MainTex", "_BumpMap", "never set"}) {
    EXPECT_EQ(m.GetTextureOffset(name), Vector2(0, 0)) << name;
    EXPECT_EQ(m.GetTextureScale(name), Vector2(1, 1)) << name;
  }

  m.SetTextureOffset("_BumpMap", {0.25f, 0.5f});
  m.SetTextureScale("_BumpMap", {2, 3});
  EXPECT_EQ(m.GetTextureOffset("_BumpMap"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m.GetTextureScale("_BumpMap"), Vector2(2, 3));
  EXPECT_EQ(m.mainTextureOffset(), Vector2(0, 0)) << "another texture's tiling is its own";
  EXPECT_EQ(m.GetTextureScale("_BumpMap "), Vector2(1, 1)) << "names match exactly";

  m.SetTextureScale("_MainTex", {4, 4});
  EXPECT_EQ(m.mainTextureScale(), Vector2(4, 4)) << "_MainTex is the main texture";
  m.SetMainTextureOffset({0.1f, 0.2f});
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vector2(0.1f, 0.2f));
  EXPECT_EQ(m.mainTextureScale(), Vector2(4, 4)) << "setting the offset keeps the scale";
}

TEST(MaterialTest, CopiesKeepTheTilingAndChangeApart) {
  Material m("Crate");
  m.SetMainTextureOffset({0.5f, 0});
  m.SetTextureScale("_Detail", {8, 8});
  const std::shared_ptr<Material> copy = m.Instantiate();
  EXPECT_EQ(copy->mainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(copy->GetTextureScale("_Detail"), Vector2(8, 8));

  // One change is made on each side, to different properties, so shared storage would show up
  // whichever way it leaked.
  copy->SetMainTextureOffset({0, 0.75f});
  m.SetTextureScale("_Detail", {1, 2});
  EXPECT_EQ(m.mainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(copy->GetTextureScale("_Detail"), Vector2(8, 8));
}

}  // namespace
}  // namespace engine
