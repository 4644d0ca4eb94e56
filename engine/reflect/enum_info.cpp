/*
 * Keeps one name table per enum type in a mutex-guarded map and searches a table linearly in
 * either direction.
 */
#include "engine/reflect/enum_info.h"

#include <map>
#include <memory>
#include <mutex>

namespace engine {

std::optional<int64_t> EnumInfo::ValueOf(std::string_view valueName) const {
  for (const auto& [n, v] : values)
    if (n == valueName) return v;
  return std::nullopt;
}

// The first match wins: with {"A", 1} and {"B", 1}, 1 gives "A". The view points into `values`, so
// it lasts only until the table is replaced.
std::string_view EnumInfo::NameOf(int64_t value) const {
  for (const auto& [n, v] : values)
    if (v == value) return n;
  return {};
}

namespace detail {
namespace {

struct EnumTable {
  std::mutex mutex;
  std::map<std::type_index, std::unique_ptr<EnumInfo>> byType;
};

EnumTable& Enums() {
  static EnumTable table;
  return table;
}

}  // namespace

void StoreEnumInfo(std::type_index type, EnumInfo info) {
  EnumTable& t = Enums();
  std::lock_guard lock(t.mutex);
  auto& slot = t.byType[type];
  if (slot) {
    *slot = std::move(info);  // keeps pointers handed out earlier valid
  } else {
    slot = std::make_unique<EnumInfo>(std::move(info));
  }
}

// The pointer stays good after the lock is released because entries are never erased.
const EnumInfo* FindEnumInfo(std::type_index type) {
  EnumTable& t = Enums();
  std::lock_guard lock(t.mutex);
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second.get();
}

}  // namespace detail
}  // namespace engine
