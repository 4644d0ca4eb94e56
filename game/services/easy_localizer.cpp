/*
 * Puts a localized string into a text element and, as an authoring aid, collects keys in a file.
 * OnEnable finds the element, subscribes to the table-loaded event and tries an update at once;
 * the event repeats that update when the table arrives later. The authoring path, from GetText to
 * WriteString, is separate and does not touch the displayed text.
 */
#include "game/services/easy_localizer.h"

#include <filesystem>
#include <fstream>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/text.h"
#include "game/services/localization_manager.h"

namespace EasyLocalizerSpace {

using namespace engine;
using game::LocalizationManager;

void EasyLocalizer::OnEnable() {
  if (!text) text = GetComponent<engine::Text>();
  if (!text) tmpText = GetComponent<RichText>();
  LocalizationManager::onLoadedLocalizator.Add(this, &EasyLocalizer::UpdateTexts);
  // Covers a table that was loaded before this object was enabled, for which the event has already
  // passed.
  UpdateTexts();
}

void EasyLocalizer::OnDisable() { LocalizationManager::onLoadedLocalizator.Remove(this, &EasyLocalizer::UpdateTexts); }

void EasyLocalizer::UpdateTexts() {
  LocalizationManager* manager = LocalizationManager::Instance.Get();
  // Returning here leaves the element's present text as it is.
  if (!manager || localizedTexts.empty() || !manager->isLocalizerLoaded) return;
  std::string value = manager->GetLocalizedValue(localizedTexts.front().Text());
  if (engine::Text* t = text.Get()) {
    t->SetText(std::move(value));
  } else if (RichText* r = tmpText.Get()) {
    r->SetText(std::move(value));
  }
}

void EasyLocalizer::GetText() {
  if (localizedTexts.empty()) return;
  key = localizedTexts.front().Text();
  // Spaces become underscores before the cut to 20 bytes: "Tap to continue playing" gives
  // "Tap_to_continue_play".
  for (char& c : key)
    if (c == ' ') c = '_';
  if (key.size() > 20) key.resize(20);
  // The second entry supplies the value; with a single entry the value is written empty.
  std::string value = localizedTexts.size() > 1 ? localizedTexts[1].Text() : std::string();
  WriteString("\"key\":\"" + key + "\",\"value\":\"" + value + "\"");
}

void EasyLocalizer::WriteString(const std::string& txt) {
  std::filesystem::path file(kKeyFile);
  std::error_code ec;
  // The error code keeps this from throwing; a folder that could not be made shows up as a failed
  // open below.
  std::filesystem::create_directories(file.parent_path(), ec);
  // Append mode keeps earlier lines, so calling twice for the same text adds a second line.
  std::ofstream out(file, std::ios::app);
  if (!out) {
    Log::Error("cannot append to {}", kKeyFile);
    return;
  }
  out << txt << '\n';
}

void EasyText::Reflect(TypeBuilder<EasyText>& t) { t.Field("language", &EasyText::language).Field("text", &EasyText::text); }

void EasyLocalizer::Reflect(TypeBuilder<EasyLocalizer>& t) {
  t.Field("text", &EasyLocalizer::text)
      .Field("tmpText", &EasyLocalizer::tmpText)
      .Field("localizedTexts", &EasyLocalizer::localizedTexts)
      .Field("key", &EasyLocalizer::key);
}

}  // namespace EasyLocalizerSpace
