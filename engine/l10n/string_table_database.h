#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/l10n/locale.h"
#include "engine/l10n/string_table.h"
#include "engine/routine/async_operation.h"

namespace engine {

namespace detail {
class LocalizationState;
}

/// A string table load; done on a later frame with the table, or with a null table on failure.
class StringTableOperation : public AsyncOperation {
 public:
  /// A pending load of the table in the locale.
  StringTableOperation(std::string tableName, Locale locale);

  /// The table asked for.
  const std::string& tableName() const { return tableName_; }
  /// The locale asked for (empty until known when the request waited for initialisation).
  const Locale& locale() const { return locale_; }
  /// The loaded table; null until done and after a failure.
  const std::shared_ptr<const StringTable>& table() const { return table_; }
  /// Finishes with a table (success) or null (failure, with the reason).
  void Finish(std::shared_ptr<const StringTable> table, std::string error = {});
  /// Why the load failed ("" on success).
  const std::string& error() const { return error_; }

 private:
  friend class StringTableDatabase;
  std::string tableName_;
  Locale locale_;
  std::shared_ptr<const StringTable> table_;
  std::string error_;
};

/// Loads string tables from Localization/<table name>.json under the content root, off the main
/// thread, and keeps each (table, locale) once loaded. Reached through LocalizationSettings.
class StringTableDatabase {
 public:
  /// A database whose loads are finished by the given state's frame hook.
  explicit StringTableDatabase(detail::LocalizationState& state);
  StringTableDatabase(const StringTableDatabase&) = delete;
  StringTableDatabase& operator=(const StringTableDatabase&) = delete;

  /// The table in the selected locale; waits for initialisation first when it has not finished.
  std::shared_ptr<StringTableOperation> GetTableAsync(std::string_view tableName);
  /// The table in the given locale. Requests for a (table, locale) being loaded or loaded share one
  /// operation; a failed load is forgotten so a later request reads the file again.
  std::shared_ptr<StringTableOperation> GetTableAsync(std::string_view tableName, const Locale& locale);
  /// The file a table is read from.
  static std::filesystem::path TablePath(std::string_view tableName);
  /// Forgets every loaded table (loads in flight still finish their operations).
  void ClearCache() { cache_.clear(); }

 private:
  void FailLater(const std::shared_ptr<StringTableOperation>& op, std::string message);

  detail::LocalizationState& state_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<StringTableOperation>> cache_;
};

}  // namespace engine
