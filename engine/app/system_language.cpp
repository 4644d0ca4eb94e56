/*
 * Translates between SystemLanguage values, their names and locale strings through one constant
 * table. Each lookup is a linear scan that returns the first matching row, with input lowered
 * beforehand. The functions share no changing state and can be called in any order.
 */
#include "engine/app/system_language.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

struct LanguageEntry {
  SystemLanguage language;
  std::string_view name;
  std::string_view code;  // ISO 639-1
};

// Codes are written in lower case because the locale lookup lowers only its input, not the table.
constexpr std::array<LanguageEntry, 15> kLanguages{{
    {SystemLanguage::Unknown, "Unknown", ""},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Polish, "Polish", "pl"},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is defined only for unsigned char values and EOF, so bytes above 127 need the cast
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  for (const auto& entry : kLanguages) {
    if (entry.language == language) return entry.name;
  }
  // Reached only for a value that has no row, such as one cast from an out-of-range integer.
  return "Unknown";
}

std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name) {
  const std::string wanted = Lower(name);
  for (const auto& entry : kLanguages) {
    // Both sides are lowered, so "russian" and "RUSSIAN" find the same row.
    if (Lower(entry.name) == wanted) return entry.language;
  }
  return std::nullopt;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some systems write "pt-BR".
  const auto end = locale.find_first_of("_.@-");
  const std::string code = Lower(locale.substr(0, end));
  // Covers an empty locale and one that starts with a separator, such as "_RU".
  if (code.empty()) return SystemLanguage::Unknown;
  for (const auto& entry : kLanguages) {
    // The code must match in full: "pt-BR" gives "pt" and is found, while a three-letter code such
    // as "deu" is Unknown.
    if (!entry.code.empty() && entry.code == code) return entry.language;
  }
  return SystemLanguage::Unknown;
}

}  // namespace engine
