/*
 * Builds display names for locales and turns a JSON list into Locale values. ParseLocaleList first
 * parses the text, then walks the list through a reader callback that stops at the first malformed
 * item. A name that breaks the naming rule only adds a warning.
 */
#include "engine/l10n/locale.h"

#include <fmt/format.h>

#include "engine/json/json.h"

namespace engine {

Locale Locale::Make(std::string_view englishName, std::string_view code) {
  return {fmt::format("{} ({})", englishName, code), std::string(code)};
}

bool Locale::FollowsNameRule() const {
  const std::string suffix = fmt::format(" ({})", code);
  // The size test comes first, so the subtraction can't wrap, and it demands at least one
  // character before the suffix: "English (en)" passes for "en", " (en)" alone does not.
  return !code.empty() && name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

LocaleListParse ParseLocaleList(std::string_view jsonText) {
  LocaleListParse out;
  Json root;
  if (std::string why; !ParseJson(jsonText, root, why)) {
    out.error = "not valid JSON: " + why;
    return out;
  }
  auto read = [&](const Json& doc, std::string& why) {
    if (!doc.is_array()) {
      // The comma expression stores the reason and then returns false; the other refusals here do
      // the same.
      return why = "expected a list of { \"name\", \"code\" } objects", false;
    }
    std::vector<Locale> locales;
    for (size_t i = 0; i < doc.size(); ++i) {
      const auto& item = doc[i];
      if (!item.is_object()) {
        return why = fmt::format("locale {}: expected an object", i), false;
      }
      auto name = item.find("name");
      auto code = item.find("code");
      if (code == item.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) {
        return why = fmt::format("locale {}: \"code\" must be a non-empty string", i), false;
      }
      if (name == item.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        return why = fmt::format("locale {}: \"name\" must be a non-empty string", i), false;
      }
      Locale locale{name->get<std::string>(), code->get<std::string>()};
      // Codes must be unique because GetLocale looks locales up by code alone.
      for (const Locale& seen : locales) {
        if (seen.code == locale.code) {
          return why = fmt::format("locale {}: code '{}' appears twice", i, locale.code), false;
        }
      }
      if (!locale.FollowsNameRule()) {
        out.warnings.push_back(
            fmt::format("locale {}: name '{}' should be the language's English name plus \" ({})\"", i,
                        locale.name, locale.code));
      }
      locales.push_back(std::move(locale));
    }
    // Published only after the whole list passed, so a failure leaves out.locales empty.
    out.locales = std::move(locales);
    return true;
  };
  JsonError error;
  if (!InterpretJson(root, "", read, error)) out.error = error.what;
  return out;
}

}  // namespace engine
