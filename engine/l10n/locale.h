#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A language the game can be shown in: display name ("English (en)") and code ("en").
struct Locale {
  /// Display name: the language's English name plus " (code)".
  std::string name;
  /// Language code, e.g. "en".
  std::string code;

  /// A locale named by the rule: the language's English name plus " (code)".
  static Locale Make(std::string_view englishName, std::string_view code);
  /// Whether the name is some English name followed by " (code)".
  bool FollowsNameRule() const;
  /// Whether this names a locale at all (the empty locale stands for "none").
  bool IsValid() const { return !code.empty(); }
  /// Same name and code.
  bool operator==(const Locale&) const = default;
};

/// What reading a locales list gave: the locales in file order, or the problem that stopped it.
struct LocaleListParse {
  /// The locales in file order; empty on failure.
  std::vector<Locale> locales;
  /// Why the list was refused; empty on success.
  std::string error;
  /// Problems that did not stop the read.
  std::vector<std::string> warnings;
  /// Whether the read succeeded.
  bool ok() const { return error.empty(); }
};

/// Reads a JSON list of { "name": ..., "code": ... }; any malformed part fails the whole list.
LocaleListParse ParseLocaleList(std::string_view jsonText);

}  // namespace engine
