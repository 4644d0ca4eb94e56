/*
 * Translates between languages, their enum names and locale strings using one constant table.
 * Lookups scan the table in order and compare in lower case, so callers may pass any letter case.
 * Nothing is cached or changed, so the functions need no set-up.
 */
#include "engine/app/language.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

struct LanguageEntry {
  Language language;
  std::string_view name;
  std::string_view code;  // ISO 639-1
};

// The array size has to grow with the enum. A language without a row is reported as "Unknown" and
// cannot be looked up.
constexpr std::array<LanguageEntry, 15> kLanguages{{
    {Language::Unknown, "Unknown", ""},
    {Language::English, "English", "en"},
    {Language::Russian, "Russian", "ru"},
    {Language::Belarusian, "Belarusian", "be"},
    {Language::Ukrainian, "Ukrainian", "uk"},
    {Language::Turkish, "Turkish", "tr"},
    {Language::Spanish, "Spanish", "es"},
    {Language::Portuguese, "Portuguese", "pt"},
    {Language::German, "German", "de"},
    {Language::French, "French", "fr"},
    {Language::Italian, "Italian", "it"},
    {Language::Chinese, "Chinese", "zh"},
    {Language::Japanese, "Japanese", "ja"},
    {Language::Korean, "Korean", "ko"},
    {Language::Polish, "Polish", "pl"},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  // Passing a negative char to tolower is undefined, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view LanguageName(Language language) {
  for (const auto& entry : kLanguages) {
    if (entry.language == language) return entry.name;
  }
  return "Unknown";
}

std::optional<Language> LanguageFromName(std::string_view name) {
  const std::string wanted = Lower(name);
  for (const auto& entry : kLanguages) {
    if (Lower(entry.name) == wanted) return entry.language;
  }
  return std::nullopt;
}

Language LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some systems write "pt-BR".
  const auto end = locale.find_first_of("_.@-");
  // Without a separator end is npos and the whole text is the code. "pt_BR.UTF-8" is cut at 2 and
  // gives "pt".
  const std::string code = Lower(locale.substr(0, end));
  if (code.empty()) return Language::Unknown;
  for (const auto& entry : kLanguages) {
    // "C" and "POSIX" become "c" and "posix", which match no code and end as Unknown.
    if (!entry.code.empty() && entry.code == code) return entry.language;
  }
  return Language::Unknown;
}

}  // namespace engine
