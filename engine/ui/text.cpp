/*
 * Measures plain and tagged text and parses the tags into styled runs. Parse cuts the text at each
 * tag, Append adds the literal pieces to the output under the current Style, and ApplyTag changes
 * that Style for what follows. RichText parses lazily: setters mark the result stale, and the
 * getters and preferred sizes go through Reparse first. Sizes are estimates from two fixed
 * advances per code point, without any font data.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

namespace {

// Decodes one code point at `i`, advancing it; an invalid byte decodes as itself.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the string is not read past it; its lead byte decodes as
  // itself.
  if (i + extra >= s.size()) extra = 0;
  // The mask drops the length bits of the lead byte. For C3 A9, extra is 1, the lead gives 3, and
  // the loop makes (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = extra == 0 ? b0 : (b0 & (0x3Fu >> extra));
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Advances by one byte only, so the byte that broke the sequence gets decoded on its own
      // next.
      ++i;
      return b0;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += 1 + extra;
  return cp;
}

// Gives one more line than there are newlines, so empty text is one empty line and "a\n" is "a"
// and "". The views point into `s`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      lines.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Succeeds only if the whole string is a number, so "12x" fails. std::from_chars takes a leading
// minus but no plus, which is why ApplyTag strips the plus.
bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Style state while parsing.
struct Style {
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0;
  int italic = 0;
};

// Adds to the plain text and to the runs together, so the runs joined in order equal the plain
// text. Text in the same style as the last run extends it instead of starting a new one. Both
// style stacks must hold at least one entry, which Parse pushes up front.
void Append(ParsedRichText& out, const Style& st, std::string_view text) {
  if (text.empty()) return;
  out.plain.append(text);
  const Color color = st.colors.back();
  const float size = st.sizes.back();
  if (!out.runs.empty()) {
    TextRun& last = out.runs.back();
    if (last.color == color && last.size == size && last.bold == (st.bold > 0) && last.italic == (st.italic > 0)) {
      last.text.append(text);
      return;
    }
  }
  out.runs.push_back(TextRun{std::string(text), color, size, st.bold > 0, st.italic > 0});
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Applies one tag (the text between '<' and '>'); false when it is not a tag we know.
bool ApplyTag(std::string_view tag, float baseSize, Style& st, ParsedRichText& out) {
  const std::string name = Lower(tag);
  if (name == "br" || name == "br/" || name == "br /") {
    Append(out, st, "\n");
    return true;
  }
  // Bold and italic are counters so that nested tags work: after "<b><b>" a single "</b>" leaves
  // the text bold. A surplus closing tag stops at 0.
  if (name == "b") return ++st.bold, true;
  if (name == "/b") return st.bold = std::max(0, st.bold - 1), true;
  if (name == "i") return ++st.italic, true;
  if (name == "/i") return st.italic = std::max(0, st.italic - 1), true;
  if (name == "/color") {
    // The bottom entry is the base color and stays, so extra closing tags are harmless and Append
    // can rely on back().
    if (st.colors.size() > 1) st.colors.pop_back();
    return true;
  }
  if (name == "/size") {
    if (st.sizes.size() > 1) st.sizes.pop_back();
    return true;
  }
  Color c;
  if (!tag.empty() && tag.front() == '#') {
    if (!RichText::ParseColor(tag, c)) return false;
    st.colors.push_back(c);
    return true;
  }
  if (name.rfind("color=", 0) == 0) {
    if (!RichText::ParseColor(Unquote(tag.substr(6)), c)) return false;
    st.colors.push_back(c);
    return true;
  }
  if (name.rfind("size=", 0) == 0) {
    // With a base size of 20, "150%" gives 30, "+4" gives 24, "-4" gives 16 and "18px" gives 18.
    // Relative forms count from the base size, not from an enclosing size tag.
    std::string_view v = Unquote(tag.substr(5));
    float size = 0.0f;
    if (!v.empty() && v.back() == '%') {
      float pct = 0.0f;
      if (!ParseFloat(v.substr(0, v.size() - 1), pct)) return false;
      size = baseSize * pct / 100.0f;
    } else if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
      float delta = 0.0f;
      if (!ParseFloat(v.substr(v.front() == '+' ? 1 : 0), delta)) return false;
      size = baseSize + delta;
    } else {
      if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v = v.substr(0, v.size() - 2);
      if (!ParseFloat(v, size)) return false;
    }
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0f)) return false;
    st.sizes.push_back(size);
    return true;
  }
  return false;
}

}  // namespace

float TextMetrics::LineWidth(std::string_view utf8, float fontSize) {
  float em = 0.0f;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextCodePoint(utf8, i);
    em += cp >= 0x2E80 ? kWideAdvance : kNarrowAdvance;
  }
  return em * fontSize;
}

int TextMetrics::CodePointCount(std::string_view utf8) {
  int n = 0;
  for (size_t i = 0; i < utf8.size(); ++n) NextCodePoint(utf8, i);
  return n;
}

// Text ------------------------------------------------------------------------------------------------------------

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetLayoutDirty();
}

void Text::SetFontSize(int size) {
  fontSize_ = std::max(0, size);
  SetLayoutDirty();
}

void Text::SetLineSpacing(float v) {
  lineSpacing_ = v;
  SetLayoutDirty();
}

float Text::preferredWidth() const {
  float w = 0.0f;
  for (std::string_view line : SplitLines(text_)) w = std::max(w, TextMetrics::LineWidth(line, static_cast<float>(fontSize_)));
  return w;
}

// Each line counts, blank ones included: two lines at size 20 with spacing 1.5 give 60.
float Text::preferredHeight() const {
  if (text_.empty()) return 0.0f;
  return static_cast<float>(SplitLines(text_).size()) * static_cast<float>(fontSize_) * lineSpacing_;
}

// RichText --------------------------------------------------------------------------------------------------------

bool RichText::ParseColor(std::string_view value, Color& out) {
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // Checking every digit first keeps -1 out of the channel arithmetic below and leaves `out`
    // untouched on failure.
    for (char ch : hex)
      if (HexDigit(ch) < 0) return false;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t k = 0; k < channels; ++k) {
      // A single digit is doubled by the factor 17: "#f80" gives 255, 136 and 0, the same as
      // "#ff8800". Without alpha digits the fourth channel keeps its initial 1.
      const int v = shortForm ? HexDigit(hex[k]) * 17 : HexDigit(hex[2 * k]) * 16 + HexDigit(hex[2 * k + 1]);
      ch[k] = static_cast<float>(v) / 255.0f;
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }
  static const struct {
    const char* name;
    Color color;
  } kNames[] = {
      {"black", Color::black},   {"white", Color::white},   {"red", Color::red},
      {"green", Color::green},   {"blue", Color::blue},     {"yellow", Color::yellow},
      {"orange", Color(1.0f, 0.647f, 0.0f)}, {"purple", Color(0.627f, 0.125f, 0.941f)},
  };
  const std::string name = Lower(value);
  for (const auto& entry : kNames) {
    if (name == entry.name) {
      out = entry.color;
      return true;
    }
  }
  return false;
}

// literalStart marks the first character not yet written out, and `i` scans ahead of it for tags.
ParsedRichText RichText::Parse(std::string_view text, float baseSize, Color baseColor) {
  ParsedRichText out;
  Style st;
  st.colors.push_back(baseColor);
  st.sizes.push_back(baseSize);
  size_t literalStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = text.find('>', i + 1);
    const size_t nextOpen = text.find('<', i + 1);
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      ++i;  // a stray '<' is text
      continue;
    }
    // Must come before ApplyTag, since this text belongs to the style in force before the tag.
    Append(out, st, text.substr(literalStart, i - literalStart));
    if (ApplyTag(text.substr(i + 1, close - i - 1), baseSize, st, out)) {
      i = close + 1;
      literalStart = i;
    } else {
      // The text before the '<' is already written, so the next piece starts at the '<' itself.
      // For "x<foo>y", "x" goes out first, then "<foo>y" joins the same run.
      literalStart = i;  // unknown tag: kept as written
      ++i;
    }
  }
  Append(out, st, text.substr(literalStart));
  return out;
}

void RichText::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  parsedValid_ = false;
  SetLayoutDirty();
}

void RichText::SetFontSize(float size) {
  fontSize_ = std::max(0.0f, size);
  parsedValid_ = false;
  SetLayoutDirty();
}

void RichText::SetLineSpacing(float v) {
  lineSpacing_ = v;
  SetLayoutDirty();
}

void RichText::SetRichText(bool on) {
  richText_ = on;
  parsedValid_ = false;
  SetLayoutDirty();
}

// Color and size are stored in the runs, so a change in either forces a new parse even while
// parsedValid_ is set. Line spacing is not part of a run and is left out of the check.
void RichText::Reparse() const {
  if (parsedValid_ && parsedColor_ == color() && parsedSize_ == fontSize_) return;
  if (richText_) {
    parsed_ = Parse(text_, fontSize_, color());
  } else {
    parsed_ = ParsedRichText{text_, {}};
    if (!text_.empty()) parsed_.runs.push_back(TextRun{text_, color(), fontSize_, false, false});
  }
  parsedValid_ = true;
  parsedColor_ = color();
  parsedSize_ = fontSize_;
}

const std::string& RichText::GetParsedText() const {
  Reparse();
  return parsed_.plain;
}

const std::vector<TextRun>& RichText::runs() const {
  Reparse();
  return parsed_.runs;
}

// A line can span several runs, so the first part of a run continues the current line and only
// later parts start a new one. The runs "ab\nc" and "de" measure as "ab" and "cde".
float RichText::preferredWidth() const {
  float best = 0.0f, line = 0.0f;
  for (const TextRun& run : runs()) {
    const std::vector<std::string_view> parts = SplitLines(run.text);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) {
        best = std::max(best, line);
        line = 0.0f;
      }
      line += TextMetrics::LineWidth(parts[k], run.size);
    }
  }
  return std::max(best, line);
}

// Each line is as tall as its largest non-empty piece, and a blank line takes fontSize_. At size
// 20 and spacing 1, "a<size=30>b</size>\nc" gives 30 + 20 = 50.
float RichText::preferredHeight() const {
  if (runs().empty()) return 0.0f;
  float total = 0.0f, lineSize = 0.0f;
  for (const TextRun& run : runs()) {
    const std::vector<std::string_view> parts = SplitLines(run.text);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) {
        total += (lineSize > 0.0f ? lineSize : fontSize_) * lineSpacing_;
        lineSize = 0.0f;
      }
      if (!parts[k].empty()) lineSize = std::max(lineSize, run.size);
    }
  }
  // The last line has no newline to close it, so it is added here.
  return total + (lineSize > 0.0f ? lineSize : fontSize_) * lineSpacing_;
}

}  // namespace engine
