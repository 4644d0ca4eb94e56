/*
 * Picks a locale, loads the string table and answers key lookups from it. SetLocale waits for the
 * localization settings, selects the locale and starts InitializeLocalizer on the current manager
 * without waiting for it, so onLoadedLocalizator, not the end of SetLocale, marks the moment
 * lookups can be made. Static callers go through Localize, which relies on the Instance that Awake
 * claims.
 */
#include "game/services/localization_manager.h"

#include "engine/l10n/l10n.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

void LocalizationManager::Awake() { ClaimInstance(this, Instance, true); }

void LocalizationManager::OnDestroy() {
  // Only the current holder clears Instance, so destroying another manager leaves the holder
  // reachable.
  if (Instance.Get() == this) Instance.Reset();
}

const char* LocalizationManager::LocaleName(Languages language) {
  switch (language) {
    case Languages::English: return "English (en)";
    case Languages::Russian: return "Russian (ru)";
    case Languages::Turkish: return "Turkish (tr)";
    case Languages::Spanish: return "Spanish (es)";
    case Languages::Portuguese: return "Portuguese (pt)";
  }
  // Reached for a value outside the enum, such as the number 9 cast to Languages.
  return "English (en)";
}

Routine LocalizationManager::SetLocale(Languages language) {
  co_await WaitFor(LocalizationSettings::InitializationOperation());
  const char* name = LocaleName(language);
  const Locale* locale = LocalizationSettings::GetLocaleByName(name);
  if (!locale) {
    // The content lacks this locale: fall back to English rather than never loading the table.
    Log::Warning("locale \"{}\" is not in the content; using English (en)", name);
    locale = LocalizationSettings::GetLocaleByName("English (en)");
  }
  // With English missing too, the selection stays as it was and the table load still goes ahead.
  if (locale) LocalizationSettings::SetSelectedLocale(*locale);
  Log::Info("Set locale: {}", LocalizationSettings::SelectedLocale().name);
  if (LocalizationManager* manager = Instance.Get()) manager->StartCoroutine(manager->InitializeLocalizer());
}

Routine LocalizationManager::InitializeLocalizer() {
  std::string lastError;
  for (int attempt = 1; attempt <= kLoadAttempts; ++attempt) {
    auto op = LocalizationSettings::StringDatabase().GetTableAsync(localizationTableName);
    co_await WaitFor(op);
    if (op->table()) {
      // Table and flag are set before the event so that listeners can look up texts at once.
      stringTable = op->table();
      isLocalizerLoaded = true;
      onLoadedLocalizator.Invoke();
      Log::Info("Loaded successful");
      co_return;
    }
    lastError = op->error();
    Log::Warning("string table \"{}\" failed to load (attempt {} of {})", localizationTableName, attempt,
                 kLoadAttempts);
  }
  // Give up with an empty table so lookups answer "" and the level can still load.
  Log::Error("Could not load String Table\n{}", lastError);
  stringTable = std::make_shared<StringTable>(localizationTableName, LocalizationSettings::SelectedLocale().code);
  isLocalizerLoaded = true;
  // The same event follows three failed attempts, so a listener cannot take it as proof that the
  // table holds texts.
  onLoadedLocalizator.Invoke();
}

std::string LocalizationManager::GetLocalizedValue(const std::string& key) const {
  if (!stringTable || !isLocalizerLoaded) return {};
  std::string out;
  // A missing key and a key with empty text both give "", so callers cannot tell them apart.
  return stringTable->TryGet(key, out) ? out : std::string();
}

std::string LocalizationManager::Localize(const std::string& key) {
  const LocalizationManager* m = Instance.Get();
  return m ? m->GetLocalizedValue(key) : std::string();
}

void LocalizationManager::SetVariable(const std::string& varName, const std::string& value) {
  auto it = globalVariables.find(varName);
  if (it == globalVariables.end()) {
    Log::Error("no string variable \"{}\" in the global group", varName);
    return;
  }
  it->second = value;
}

}  // namespace game
