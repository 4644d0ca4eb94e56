// Textures and sprites by resource path, and asset reference fields that name sprites and clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/reflect/reflect.h"
#include "engine/render/render.h"
#include "engine/render/render_registry.h"
#include "tests/support/audio_test_util.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

const Color32 kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

/// An 8x4 texture: red bottom-left pixel, green top-left, blue top-right, the rest transparent.
std::shared_ptr<Texture2D> Marked() {
  // Row 0 is the bottom one, so y = 3 is the top of four. Three corners differ and the fourth
  // stays transparent, which makes any flip or turn visible.
  auto t = Texture2D::Create("Marked", 8, 4);
  t->SetPixel(0, 0, kRed);
  t->SetPixel(0, 3, kGreen);
  t->SetPixel(7, 3, kBlue);
  return t;
}

// rect and rest go into the JSON as they are. rest has to begin with a comma, since it follows the
// rect directly; broken values can be passed the same way.
std::string Descriptor(const std::string& texture, const std::string& rect, const std::string& rest = {}) {
  return R"({ "texture": ")" + texture + R"(", "rect": )" + rect + rest + " }";
}

/// A content folder of its own with the marked texture and a few sprites cut from it.
class SpriteAssetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Types have to be registered before anything is loaded by path.
    RegisterRenderTypes();
    RegisterAudioTypes();
    const std::vector<uint8_t> png = Marked()->EncodeToPNG();
    Write("Textures/Marked.png", std::string(png.begin(), png.end()));
    // This one names its texture without an ending and the next one with .png, so that both
    // spellings are covered.
    Write("Sprites/Corner.sprite.json",
          Descriptor("Textures/Marked", R"({ "x": 0, "y": 2, "width": 2, "height": 2 })",
                     R"(, "pivot": { "x": 0, "y": 1 }, "pixelsPerUnit": 2)"));
    Write("Sprites/Whole.sprite.json", Descriptor("Textures/Marked.png", R"({ "x": 0, "y": 0, "width": 8, "height": 4 })"));
    // The cache is cleared after the root changes. Otherwise the same paths could return assets
    // that an earlier test loaded from another folder.
    Content::SetRoot(dir_.Path().string());
    Resources::ClearCache();
  }
  // Keeps assets from this folder out of whatever runs next.
  void TearDown() override { Resources::ClearCache(); }

  void Write(const std::string& relative, const std::string& bytes) const { dir_.Write(relative, bytes); }
  std::string File(const std::string& relative) const { return dir_.File(relative); }

  test::TempDir dir_;
  World world_;
};

TEST_F(SpriteAssetTest, TextureSurvivesPngWithItsBottomLeftOrigin) {
  auto texture = Resources::Load<Texture2D>("Textures/Marked");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "Marked");
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 4);
  EXPECT_EQ(texture->GetPixel(0, 0), kRed);
  EXPECT_EQ(texture->GetPixel(0, 3), kGreen);
  EXPECT_EQ(texture->GetPixel(7, 3), kBlue);
  EXPECT_EQ(texture->GetPixel(3, 1), Color32(0, 0, 0, 0));
  // x = -5 becomes 0 and y = 99 becomes 3, which is the green corner.
  EXPECT_EQ(texture->GetPixel(-5, 99), kGreen) << "reads clamp to the edges";
  EXPECT_EQ(texture->EncodeToPNG(), Marked()->EncodeToPNG()) << "the same pixels give the same bytes";

  LogCapture cap;
  // A side of zero and a side one past the limit are both refused, each with an error naming the
  // texture.
  EXPECT_EQ(Texture2D::Create("Huge", 0, 4), nullptr);
  EXPECT_EQ(Texture2D::Create("Huge", 4, Texture2D::kMaxSize + 1), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error, "Huge"), 2);
}

TEST_F(SpriteAssetTest, SpriteLoadsByPathSyncAndAsyncSharingItsTexture) {
  auto corner = Resources::Load<Sprite>("Sprites/Corner");
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->name, "Corner");
  EXPECT_EQ(corner->texture, "Textures/Marked");
  EXPECT_EQ(corner->rect, Rect(0, 2, 2, 2));
  EXPECT_EQ(corner->pivot, Vector2(0, 1));
  // 2 pixels at 2 pixels per unit make 1 unit.
  EXPECT_EQ(corner->worldSize(), Vector2(1, 1));
  ASSERT_TRUE(corner->sourceTexture);
  // Rect and texture both count rows from the bottom. yMax is 2 + 2 = 4, one past the last row, so
  // the top row is 3.
  EXPECT_EQ(corner->sourceTexture->GetPixel(int(corner->rect.x), int(corner->rect.yMax()) - 1), kGreen)
      << "the rect's top-left pixel is the texture's";

  auto request = Resources::LoadAsync<Sprite>("Sprites/Whole");
  // The request is not finished when it is handed out; running world frames completes it, and two
  // are enough here.
  EXPECT_FALSE(request->isDone());
  for (int i = 0; i < 2; ++i) world_.RunFrame(0.016f);
  ASSERT_TRUE(request->isDone() && request->succeeded());
  auto whole = request->asset();
  EXPECT_EQ(whole->texture, "Textures/Marked") << "a .png ending names the same texture";
  EXPECT_EQ(whole->pivot, Vector2(0.5f, 0.5f)) << "pivot and pixelsPerUnit are optional";
  EXPECT_FLOAT_EQ(whole->pixelsPerUnit, 100.0f);
  // The same object, not an equal one: both spellings of the path lead to one cached texture.
  EXPECT_EQ(whole->sourceTexture, corner->sourceTexture);
  EXPECT_EQ(Resources::LoadAll<Sprite>("Sprites").size(), 2u);
}

TEST_F(SpriteAssetTest, BrokenSpritesNameTheirFileOnceAndGiveNone) {
  Write("Textures/Junk.png", "not an image");
  // Each entry has one thing wrong, and says is a piece of the message that must point to it.
  // "Outside" starts at x = 4 and is 5 wide, reaching 9 in a texture of width 8.
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } broken[] = {
      {"NoTexture", Descriptor("Textures/Gone", R"({ "x": 0, "y": 0, "width": 2, "height": 2 })"), "Textures/Gone"},
      {"JunkTexture", Descriptor("Textures/Junk", R"({ "x": 0, "y": 0, "width": 2, "height": 2 })"), "does not load"},
      {"Outside", Descriptor("Textures/Marked", R"({ "x": 4, "y": 2, "width": 5, "height": 2 })"), "outside"},
      {"Below", Descriptor("Textures/Marked", R"({ "x": 0, "y": -1, "width": 2, "height": 2 })"), "outside"},
      {"Empty", Descriptor("Textures/Marked", R"({ "x": 0, "y": 0, "width": 0, "height": 2 })"), "positive"},
      {"NoRect", R"({ "texture": "Textures/Marked" })", "rect"},
      {"PartRect", Descriptor("Textures/Marked", R"({ "x": 0, "y": 0, "width": 2 })"), "height"},
      {"TextRect", Descriptor("Textures/Marked", R"({ "x": "left", "y": 0, "width": 2, "height": 2 })"), "x"},
      {"ZeroScale", Descriptor("Textures/Marked", R"({ "x": 0, "y": 0, "width": 2, "height": 2 })", R"(, "pixelsPerUnit": 0)"),
       "pixelsPerUnit"},
      {"Syntax", R"({ "texture": "Textures/Marked", )", "syntax"},
      {"List", "[1, 2]", "texture"},
  };
  for (const auto& b : broken) Write(std::string("Sprites/Bad/") + b.name + ".sprite.json", b.text);
  for (const auto& b : broken) {
    SCOPED_TRACE(b.name);
    const std::string file = File(std::string("Sprites/Bad/") + b.name + ".sprite.json");
    // Opened for each sprite, so the counts cover this load alone.
    LogCapture cap;
    EXPECT_EQ(Resources::Load<Sprite>(std::string("Sprites/Bad/") + b.name), nullptr);
    // The sprite's own file appears in exactly one error, even when the cause lies in the texture
    // it names.
    EXPECT_EQ(cap.Count(LogLevel::Error, file), 1);
    EXPECT_TRUE(cap.Contains(b.says));
    const int own = std::string(b.name) == "JunkTexture" ? 1 : 0;  // the texture's own line names the PNG
    // A PNG that cannot be read logs a line of its own before the sprite reports it, which makes
    // two. A missing texture file adds none.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1 + own);
  }
  EXPECT_TRUE(Resources::Load<Sprite>("Sprites/Corner")) << "a good sprite still loads";
}

/// A component naming a sprite and a clip by path, as a menu button would.
struct Badge : Behaviour {
  // References hold a path that the template fills in and give the asset on use. The list shows
  // that they work inside a vector as well.
  AssetRef<Sprite> icon;
  AssetRef<AudioClip> sound;
  std::vector<AssetRef<Sprite>> frames;
  static void Reflect(TypeBuilder<Badge>& t) {
    t.Field("icon", &Badge::icon).Field("sound", &Badge::sound).Field("frames", &Badge::frames);
  }
};

TEST_F(SpriteAssetTest, ReferenceFieldsInATemplateGetTheirAssets) {
  // The template names the component by this string, so it has to be registered before the
  // template is loaded.
  TypeRegistry::Register<Badge>("SpriteTestBadge");
  Write("Sounds/Ping.wav", test::WavBytes(1, 1, 8000, 16, test::U16(0) + test::U16(100)));
  // The leading @ marks a string as the path of an asset. The last frame names a sprite that does
  // not exist.
  Write("Templates/Badge.json", R"({ "name": "Badge", "components": [ { "type": "SpriteTestBadge", "fields": {
    "icon": "@Sprites/Corner", "sound": "@Sounds/Ping", "frames": ["@Sprites/Whole", "@Sprites/Gone"] } } ] })");
  auto tmpl = Resources::Load<Template>("Templates/Badge");
  ASSERT_TRUE(tmpl);
  GameObject* copy = Instantiate(tmpl);
  ASSERT_TRUE(copy);
  Badge* badge = copy->GetComponent<Badge>();
  ASSERT_TRUE(badge);
  ASSERT_TRUE(badge->icon);
  // Both ways of asking end at the same cached sprite object.
  EXPECT_EQ(badge->icon.Get(), Resources::Load<Sprite>("Sprites/Corner"));
  ASSERT_TRUE(badge->sound);
  EXPECT_EQ(badge->sound->name(), "Ping");
  // The missing sprite keeps its place in the list, so the positions of the others do not shift.
  ASSERT_EQ(badge->frames.size(), 2u);
  EXPECT_EQ(badge->frames[0]->name, "Whole");
  // Opened after the template was instantiated, so the counted error has to come from testing the
  // reference itself.
  LogCapture cap;
  EXPECT_FALSE(badge->frames[1]) << "a sprite that is not there is none";
  EXPECT_EQ(cap.Count(LogLevel::Error, "Sprites/Gone"), 1);
}

}  // namespace
