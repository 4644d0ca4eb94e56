#pragma once

// Internal to engine/l10n: JSON parsing that reports instead of throwing.

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine::detail {

/// Parses `text` into `out`; false with the reason in `error` when it is not valid JSON.
inline bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::exception& e) {
    error = fmt::format("not valid JSON: {}", e.what());
    return false;
  }
}

}  // namespace engine::detail
