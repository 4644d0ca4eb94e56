/*
 * Tests that rich text markup becomes plain text plus styled runs, and that text components
 * measure what they show. The first two tests call RichText::Parse directly with a base size and
 * colour; the last works through components built on the UiTest fixture, where setters called
 * after the text must still show in the parsed text, runs and preferred sizes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ui_fixture.h"

namespace engine::test {
namespace {

struct RichCase {
  const char* input;
  const char* plain;
};

TEST(RichTextParse, StripsKnownTagsAndKeepsMalformedOnes) {
  // A tag with a bad value or unknown name stays as literal text, yet a known closing tag is
  // dropped even when nothing opened it: "<size=big>z</size>" keeps its opening tag and loses its
  // closing one. In "<<b>x</b>" the first bracket is text and must not swallow the tag after it.
  const RichCase cases[] = {
      {"Hello<br>World", "Hello\nWorld"},
      {"a<br/>b<BR>c", "a\nb\nc"},
      {"<#ffffff>Bought!</color> +5", "Bought! +5"},
      {"<color=#00ff00>ok</color>", "ok"},
      {"<color=\"red\">x</color>", "x"},
      {"<size=120%>Big</size> small", "Big small"},
      {"<b>Bold</b> <i>it</i>", "Bold it"},
      {"stray </b> close", "stray  close"},
      {"a < b", "a < b"},
      {"1 <2 and 3> 2", "1 <2 and 3> 2"},
      {"<#zzzzzz>x", "<#zzzzzz>x"},
      {"<#ff00f>y", "<#ff00f>y"},
      {"<size=big>z</size>", "<size=big>z"},
      {"<unknown>w", "<unknown>w"},
      {"open <br", "open <br"},
      {"<<b>x</b>", "<x"},
      {"", ""},
  };
  for (const RichCase& c : cases)
    EXPECT_EQ(RichText::Parse(c.input, 50, Color::black).plain, c.plain) << c.input;
}

TEST(RichTextParse, RunsCarryColourSizeAndStyle) {
  const ParsedRichText p =
      RichText::Parse("Get <#ff8000><size=120%>500</size> coins</color><br><b>now</b>", 50, Color::white);
  // Must stop the test on a mismatch, since the loop below indexes expected by the run count and a
  // sixth run would read past its end.
  ASSERT_EQ(p.runs.size(), 5u);
  const struct {
    const char* text;
    Color color;
    float size;
    bool bold;
  } expected[] = {
      {"Get ", Color::white, 50, false},
      {"500", Color(1, 128 / 255.0f, 0), 60, false},
      {" coins", Color(1, 128 / 255.0f, 0), 50, false},
      {"\n", Color::white, 50, false},
      {"now", Color::white, 50, true},
  };
  for (size_t i = 0; i < p.runs.size(); ++i) {
    EXPECT_EQ(p.runs[i].text, expected[i].text);
    EXPECT_EQ(p.runs[i].color, expected[i].color) << expected[i].text;
    EXPECT_FLOAT_EQ(p.runs[i].size, expected[i].size) << expected[i].text;
    EXPECT_EQ(p.runs[i].bold, expected[i].bold) << expected[i].text;
  }
  // Signed and percent sizes are relative to the base of 50: +10 gives 60, 50% gives 25.
  const struct {
    const char* tag;
    float size;
  } sizes[] = {{"<size=40>", 40}, {"<size=+10>", 60}, {"<size=-10>", 40}, {"<size=50%>", 25}, {"<size=30px>", 30}};
  for (const auto& s : sizes) {
    const ParsedRichText q = RichText::Parse(std::string(s.tag) + "x", 50, Color::white);
    ASSERT_EQ(q.runs.size(), 1u) << s.tag;
    EXPECT_FLOAT_EQ(q.runs[0].size, s.size) << s.tag;
  }
}

TEST_F(UiTest, RichTextComponentFollowsItsTextColourAndSwitch) {
  RectTransform* rt = RectTransform::Create("Title");
  auto* label = rt->gameObject()->AddComponent<RichText>();
  label->SetFontSize(40);
  label->SetText("Level<br><#ff0000>3</color>");
  EXPECT_EQ(label->GetParsedText(), "Level\n3");
  // Recolours only the untagged run; the tagged 3 stays red.
  label->SetColor(Color::blue);
  EXPECT_EQ(label->runs().front().color, Color::blue);
  EXPECT_EQ(label->runs().back().color, Color::red);
  // Two lines of 40; the longer line is five latin glyphs.
  EXPECT_FLOAT_EQ(label->preferredHeight(), 80);
  EXPECT_FLOAT_EQ(label->preferredWidth(), 5 * TextMetrics::kNarrowAdvance * 40);
  label->SetRichText(false);
  EXPECT_EQ(label->GetParsedText(), "Level<br><#ff0000>3</color>");

  // The plain text shows tags as written; wide glyphs measure wider.
  auto* plain = RectTransform::Create("Plain")->gameObject()->AddComponent<Text>();
  plain->SetFontSize(20);
  plain->SetText("<b>ab</b>");
  // All nine characters of the markup count, tags included.
  EXPECT_FLOAT_EQ(plain->preferredWidth(), 9 * TextMetrics::kNarrowAdvance * 20);
  plain->SetText("\xE9\x87\x91\xE5\xB8\x81\nab");  // two CJK glyphs, then a second line
  // Six UTF-8 bytes count as two glyphs, and the wider first line sets the width.
  EXPECT_FLOAT_EQ(plain->preferredWidth(), 2 * TextMetrics::kWideAdvance * 20);
  EXPECT_FLOAT_EQ(plain->preferredHeight(), 40);
}

}  // namespace
}  // namespace engine::test
