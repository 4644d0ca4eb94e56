#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// Languages the game can tell apart; Unknown when the system names none of them.
enum class Language {
  Unknown,
  English,
  Russian,
  Belarusian,
  Ukrainian,
  Turkish,
  Spanish,
  Portuguese,
  German,
  French,
  Italian,
  Chinese,
  Japanese,
  Korean,
  Polish,
};

/// The language's name as written in the enum ("Russian").
std::string_view LanguageName(Language language);

/// Looks a language up by its enum name, ignoring case; nullopt when there is none.
std::optional<Language> LanguageFromName(std::string_view name);

/// Reads a POSIX locale ("ru_RU.UTF-8", "pt_BR", "de") as a language; "C", "POSIX", empty and unknown codes are Unknown.
Language LanguageFromLocale(std::string_view locale);

}  // namespace engine
