#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

/// Names of an enum's values, for content authoring; stored text always uses the numbers.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;

  /// Value of a name, or nothing.
  std::optional<int64_t> ValueOf(std::string_view valueName) const;
  /// Name of a value, or "" when it has none.
  std::string_view NameOf(int64_t value) const;
};

namespace detail {
/// Stores (or replaces) the name table of an enum type.
void StoreEnumInfo(std::type_index type, EnumInfo info);
/// The name table of an enum type, or null.
const EnumInfo* FindEnumInfo(std::type_index type);
}  // namespace detail

/// The name table registered for enum E, or null.
template <class E>
const EnumInfo* EnumOf() {
  return detail::FindEnumInfo(std::type_index(typeid(E)));
}

}  // namespace engine
