/*
 * Hands out shared operations that load JSON string tables, reading and parsing them on a worker.
 * A request without a locale waits for initialisation if needed, then goes through the overload
 * that takes one. That overload answers from the cache, rejects bad arguments or starts a load,
 * and returns an operation in each case, so callers learn of failures from the operation.
 */
#include "engine/l10n/string_table_database.h"

#include "engine/core/log.h"
#include "engine/l10n/localization_settings.h"
#include "engine/l10n/localization_state.h"

namespace engine {

StringTableOperation::StringTableOperation(std::string tableName, Locale locale)
    : tableName_(std::move(tableName)), locale_(std::move(locale)) {}

void StringTableOperation::Finish(std::shared_ptr<const StringTable> table, std::string error) {
  if (isDone()) return;
  table_ = std::move(table);
  // A failure always ends up with a non-empty reason, and an error passed along with a table is
  // dropped. Both fields are set before Complete so that whoever it notifies can read them.
  error_ = table_ ? std::string() : (error.empty() ? "the table did not load" : std::move(error));
  Complete(table_ != nullptr);
}

StringTableDatabase::StringTableDatabase(detail::LocalizationState& state) : state_(state) {}

std::filesystem::path StringTableDatabase::TablePath(std::string_view tableName) {
  return LocalizationSettings::contentRoot() / "Localization" / (std::string(tableName) + ".json");
}

void StringTableDatabase::FailLater(const std::shared_ptr<StringTableOperation>& op, std::string message) {
  state_.Track([op, message = std::move(message)] {
    Log::Error(message);
    op->Finish(nullptr, message);
    return true;
  });
}

std::shared_ptr<StringTableOperation> StringTableDatabase::GetTableAsync(std::string_view tableName) {
  auto init = LocalizationSettings::InitializationOperation();
  if (init->isDone()) return GetTableAsync(tableName, LocalizationSettings::SelectedLocale());
  auto op = std::make_shared<StringTableOperation>(std::string(tableName), Locale{});
  // The caller already holds op, so the inner operation's locale and result are copied into it.
  // The selected locale is read only once initialisation is done.
  init->OnCompleted([this, op](AsyncOperation&) {
    auto inner = GetTableAsync(op->tableName(), LocalizationSettings::SelectedLocale());
    op->locale_ = inner->locale();
    inner->OnCompleted([op, inner](AsyncOperation&) { op->Finish(inner->table(), inner->error()); });
  });
  return op;
}

std::shared_ptr<StringTableOperation> StringTableDatabase::GetTableAsync(std::string_view tableName,
                                                                             const Locale& locale) {
  auto key = std::make_pair(std::string(tableName), locale.code);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;

  auto op = std::make_shared<StringTableOperation>(std::string(tableName), locale);
  if (tableName.empty()) {
    FailLater(op, "string table request without a table name");
    return op;
  }
  if (!locale.IsValid()) {
    FailLater(op, fmt::format("string table '{}': no locale to load it in (none is selected)", tableName));
    return op;
  }
  // Stored before the load starts, so a request for the same key in the meantime shares op. The
  // rejected requests above return earlier and are not cached.
  cache_.emplace(key, op);
  const std::filesystem::path path = TablePath(tableName);
  state_.RunOnWorker<StringTableParse>(
      [path, name = key.first, code = key.second] {
        std::string text, error;
        if (!detail::ReadWholeFile(path, text, error)) return StringTableParse{nullptr, error, {}};
        return ParseStringTable(text, name, code);
      },
      [this, op, key, path](TaskResult<StringTableParse>& r) {
        StringTableParse parse = r.ok() ? std::move(*r.value) : StringTableParse{nullptr, r.error, {}};
        for (const auto& w : parse.warnings) Log::Warning("string table {}: {}", path.string(), w);
        if (!parse.ok()) {
          std::string why = fmt::format("string table '{}' ({}) in {}: {}", key.first, key.second, path.string(),
                                        parse.error);
          Log::Error(why);
          // After ClearCache a new request may have put another operation under this key, so only
          // op's own entry is erased. Erasing before Finish keeps a retry made on completion from
          // getting the failed operation back.
          if (auto it = cache_.find(key); it != cache_.end() && it->second == op) cache_.erase(it);
          op->Finish(nullptr, why);
          return;
        }
        op->Finish(std::move(parse.table));
      });
  return op;
}

}  // namespace engine
