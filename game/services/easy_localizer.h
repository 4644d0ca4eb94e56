#pragma once

#include <string>
#include <vector>

#include "engine/app/language.h"
#include "engine/core/core.h"

namespace engine {
class RichText;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace EasyLocalizerSpace {

/// A text of the content with the language it was written in (the language is not consulted).
class EasyText {
 public:
  engine::Language language = engine::Language::English;
  std::string text;

  engine::Language Language() const { return language; }
  const std::string& Text() const { return text; }

  static void Reflect(engine::TypeBuilder<EasyText>& t);
};

/// Shows the localized text of a key on a text element as soon as the string table is there.
class EasyLocalizer : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::RichText> tmpText;
  /// The first element's text is the lookup key.
  std::vector<EasyText> localizedTexts;
  std::string key;

  void OnEnable() override;
  void OnDisable() override;
  /// Writes the localized text into the plain text element if there is one, else the rich one.
  void UpdateTexts();

  /// Authoring aid: derives `key` from the first text and appends a key/value line to the key file.
  void GetText();
  /// Appends a line to the authoring key file.
  static void WriteString(const std::string& txt);
  /// Where the authoring aid collects keys.
  static constexpr const char* kKeyFile = "Assets/Resources/test.txt";

  static void Reflect(engine::TypeBuilder<EasyLocalizer>& t);
};

}  // namespace EasyLocalizerSpace
