#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// One localized string: its key and the text in the table's locale, kept verbatim
/// (rich-text tags and "{0}" placeholders included).
struct StringTableEntry {
  /// The key, UTF-8 as written in the file.
  std::string key;
  /// The text in the table's locale.
  std::string value;
};

/// The strings of one table in one locale. Keys are UTF-8 and matched byte for byte.
class StringTable {
 public:
  /// An empty table of the given name and locale.
  StringTable(std::string tableName, std::string localeCode);

  /// The table's name ("Localization Table").
  const std::string& tableName() const { return tableName_; }
  /// The code of the locale the texts are in.
  const std::string& localeCode() const { return localeCode_; }
  /// Number of entries.
  int keyCount() const { return static_cast<int>(entries_.size()); }

  /// The entry under exactly this key, or null when the table has none.
  const StringTableEntry* GetEntry(std::string_view key) const;
  /// The text under the key; empty on a miss (use TryGet or GetEntry to tell a miss apart).
  std::string GetLocalizedString(std::string_view key) const;
  /// Copies the text under the key into `out`; false (and `out` untouched) on a miss.
  bool TryGet(std::string_view key, std::string& out) const;
  /// Adds an entry; false when the key is already there.
  bool AddEntry(std::string key, std::string value);

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::string tableName_;
  std::string localeCode_;
  std::unordered_map<std::string, StringTableEntry, KeyHash, std::equal_to<>> entries_;
};

/// What reading a table file gave for one locale: the table, or the problem that stopped it.
struct StringTableParse {
  /// The table; null on failure.
  std::shared_ptr<StringTable> table;
  /// Why the file was refused; empty on success.
  std::string error;
  /// Problems that did not stop the read.
  std::vector<std::string> warnings;
  /// Whether the read succeeded.
  bool ok() const { return error.empty(); }
};

/// Reads the JSON text of a table file ({ "table", "entries": [{ "key", "values": { code: text } }] })
/// and keeps the values of one locale. An entry with no value for that locale is left out.
/// Any malformed part (bad JSON, wrong shapes, empty or repeated keys, non-text values) fails it.
StringTableParse ParseStringTable(std::string_view jsonText, std::string_view tableName,
                                  std::string_view localeCode);

}  // namespace engine
