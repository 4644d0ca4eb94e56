#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <class T>
class TypeBuilder;

/// Bold and italic of a plain text.
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

/// Rough text measures until real fonts are loaded: latin glyphs about 0.55 em wide, CJK and other
/// wide glyphs 1 em, one line per '\n'.
class TextMetrics {
 public:
  static constexpr float kNarrowAdvance = 0.55f;
  static constexpr float kWideAdvance = 1.0f;
  /// Estimated width of one line of UTF-8 text.
  static float LineWidth(std::string_view utf8, float fontSize);
  /// Number of Unicode code points (invalid bytes count one each).
  static int CodePointCount(std::string_view utf8);
};

/// A plain UI text. It formats nothing: callers pass the final string.
class Text : public Graphic, public ILayoutElement {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  /// Name of the font asset.
  const std::string& font() const { return font_; }
  void SetFont(std::string name) { font_ = std::move(name); }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s) { fontStyle_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  /// Line height as a multiple of the font size.
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float v);

  /// Estimated width of the longest line.
  float preferredWidth() const override;
  /// Estimated height of all lines.
  float preferredHeight() const override;
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<Text>& t);

 private:
  std::string text_;
  int fontSize_ = 14;
  std::string font_;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
};

/// A stretch of rich text drawn in one style.
struct TextRun {
  std::string text;
  Color color;
  float size = 0.0f;
  bool bold = false;
  bool italic = false;
};

/// Rich text split into styled runs, with the tags taken out.
struct ParsedRichText {
  /// The text without tags, "<br>" turned into '\n'.
  std::string plain;
  std::vector<TextRun> runs;
};

/// A label with inline tags: <br>, <#rrggbb> or <color=...> ... </color>, <size=120%> / <size=40> /
/// <size=+4> ... </size>, <b>, <i>. A tag it does not understand, or a stray '<', stays as literal text.
/// It formats nothing: callers pass the final string.
class RichText : public Graphic, public ILayoutElement {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  /// Size of untagged text.
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  const std::string& font() const { return font_; }
  void SetFont(std::string name) { font_ = std::move(name); }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float v);
  /// When off, tags are shown as written.
  bool richText() const { return richText_; }
  void SetRichText(bool on);

  /// The shown text: tags stripped, <br> as a line break.
  const std::string& GetParsedText() const;
  /// Styled runs of the shown text; untagged text uses the graphic's colour and fontSize.
  const std::vector<TextRun>& runs() const;

  float preferredWidth() const override;
  float preferredHeight() const override;

  /// Parses rich text with the given base style.
  static ParsedRichText Parse(std::string_view text, float baseSize, Color baseColor);
  /// Reads "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; false if it is none of those.
  static bool ParseColor(std::string_view value, Color& out);
  /// Stored fields, for content (see ui_registry.h).
  static void Reflect(TypeBuilder<RichText>& t);

 private:
  void Reparse() const;

  std::string text_;
  float fontSize_ = 36.0f;
  std::string font_;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
  bool richText_ = true;
  mutable ParsedRichText parsed_;
  mutable bool parsedValid_ = false;
  mutable Color parsedColor_;
  mutable float parsedSize_ = 0.0f;
};

}  // namespace engine
