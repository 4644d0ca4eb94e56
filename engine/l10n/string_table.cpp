#include "engine/l10n/string_table.h"

#include <fmt/format.h>

#include "engine/json/json.h"

namespace engine {

StringTable::StringTable(std::string tableName, std::string localeCode)
    : tableName_(std::move(tableName)), localeCode_(std::move(localeCode)) {}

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
  if (!root.is_object()) {
    out.error = "expected an object with \"table\" and \"entries\"";
    return out;
  }
  if (auto name = root.find("table"); name != root.end()) {
    if (!name->is_string()) {
      out.error = "\"table\" must be a string";
      return out;
    }
    if (name->get_ref<const std::string&>() != tableName) {
      out.warnings.push_back(fmt::format("file names table '{}', expected '{}'",
                                         name->get_ref<const std::string&>(), tableName));
    }
  }
  auto entries = root.find("entries");
  if (entries == root.end() || !entries->is_array()) {
    out.error = "\"entries\" must be a list";
    return out;
  }

  auto table = std::make_shared<StringTable>(std::string(tableName), std::string(localeCode));
  std::unordered_map<std::string, size_t> seen;
  for (size_t i = 0; i < entries->size(); ++i) {
    const auto& item = (*entries)[i];
    if (!item.is_object()) {
      out.error = fmt::format("entry {}: expected an object", i);
      return out;
    }
    auto key = item.find("key");
    if (key == item.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
      out.error = fmt::format("entry {}: \"key\" must be a non-empty string", i);
      return out;
    }
    const std::string& k = key->get_ref<const std::string&>();
    if (auto [it, fresh] = seen.emplace(k, i); !fresh) {
      out.error = fmt::format("entry {}: key '{}' repeats entry {}", i, k, it->second);
      return out;
    }
    auto values = item.find("values");
    if (values == item.end() || !values->is_object()) {
      out.error = fmt::format("entry {} ('{}'): \"values\" must be an object of locale code to text", i, k);
      return out;
    }
    for (const auto& [code, text] : values->items()) {
      if (!text.is_string()) {
        out.error = fmt::format("entry {} ('{}'): the '{}' value is not text", i, k, code);
        return out;
      }
    }
    if (auto text = values->find(std::string(localeCode)); text != values->end()) {
      table->AddEntry(k, text->get<std::string>());
    }
  }
  out.table = std::move(table);
  return out;
}

}  // namespace engine
