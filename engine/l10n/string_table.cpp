/*
 * Holds the strings of one table in one locale and reads them from a JSON file that carries all
 * locales together. ParseStringTable checks the whole file, whichever locale was asked for, but
 * stores only that locale's texts through AddEntry. Lookups go through GetEntry, so a key without
 * a text in this locale is simply a miss. A refused file gives a reason and no table.
 */
#include "engine/l10n/string_table.h"

#include <fmt/format.h>

#include "engine/json/json.h"

namespace engine {

StringTable::StringTable(std::string tableName, std::string localeCode)
    : tableName_(std::move(tableName)), localeCode_(std::move(localeCode)) {}

// The transparent hash finds the key without building a std::string. Later additions don't
// invalidate the returned pointer, because std::unordered_map keeps its elements in place when it
// grows.
const StringTableEntry* StringTable::GetEntry(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string StringTable::GetLocalizedString(std::string_view key) const {
  const StringTableEntry* e = GetEntry(key);
  return e ? e->value : std::string();
}

bool StringTable::TryGet(std::string_view key, std::string& out) const {
  const StringTableEntry* e = GetEntry(key);
  if (!e) return false;
  out = e->value;
  return true;
}

bool StringTable::AddEntry(std::string key, std::string value) {
  if (entries_.find(std::string_view(key)) != entries_.end()) return false;
  // The key is needed twice, as map key and inside the entry, so it is copied before `key` is
  // moved from.
  std::string k = key;
  entries_.emplace(std::move(k), StringTableEntry{std::move(key), std::move(value)});
  return true;
}

StringTableParse ParseStringTable(std::string_view jsonText, std::string_view tableName,
                                  std::string_view localeCode) {
  StringTableParse out;
  Json root;
  if (std::string why; !ParseJson(jsonText, root, why)) {
    out.error = "not valid JSON: " + why;
    return out;
  }
  auto read = [&](const Json& doc, std::string& why) {
    if (!doc.is_object()) {
      return why = "expected an object with \"table\" and \"entries\"", false;
    }
    // The name in the file is optional and only compared; the table takes the name passed in, and
    // a mismatch is a warning.
    if (auto name = doc.find("table"); name != doc.end()) {
      if (!name->is_string()) {
        return why = "\"table\" must be a string", false;
      }
      if (name->get_ref<const std::string&>() != tableName) {
        out.warnings.push_back(fmt::format("file names table '{}', expected '{}'",
                                           name->get_ref<const std::string&>(), tableName));
      }
    }
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array()) {
      return why = "\"entries\" must be a list", false;
    }

    auto table = std::make_shared<StringTable>(std::string(tableName), std::string(localeCode));
    // Maps each key to the entry it first appeared in. The table can't serve for this check, since
    // it lacks keys that have no text in this locale.
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < entries->size(); ++i) {
      const auto& item = (*entries)[i];
      if (!item.is_object()) {
        return why = fmt::format("entry {}: expected an object", i), false;
      }
      auto key = item.find("key");
      if (key == item.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
        return why = fmt::format("entry {}: \"key\" must be a non-empty string", i), false;
      }
      const std::string& k = key->get_ref<const std::string&>();
      if (auto [it, fresh] = seen.emplace(k, i); !fresh) {
        return why = fmt::format("entry {}: key '{}' repeats entry {}", i, k, it->second), false;
      }
      auto values = item.find("values");
      if (values == item.end() || !values->is_object()) {
        return why = fmt::format("entry {} ('{}'): \"values\" must be an object of locale code to text", i, k), false;
      }
      // Texts of other locales are checked too, so a file is accepted or refused alike for every
      // locale.
      for (const auto& [code, text] : values->items()) {
        if (!text.is_string()) {
          return why = fmt::format("entry {} ('{}'): the '{}' value is not text", i, k, code), false;
        }
      }
      if (auto text = values->find(std::string(localeCode)); text != values->end()) {
        table->AddEntry(k, text->get<std::string>());
      }
    }
    // Set only once every entry has passed, so a failure never exposes a half-filled table.
    out.table = std::move(table);
    return true;
  };
  JsonError error;
  if (!InterpretJson(root, "", read, error)) out.error = error.what;
  return out;
}

}  // namespace engine
