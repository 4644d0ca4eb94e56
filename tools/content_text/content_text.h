#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace content_tools {

/// JSON text with the layout of hand-written content: short values (numbers, names, vectors, references)
/// on one line, everything else indented by two spaces; numbers in their shortest form ("1", "0.11").
std::string FormatContentJson(const nlohmann::ordered_json& v, int indent = 0);

/// Writes `text` to `file` as it is; false when the file cannot be written.
bool WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace content_tools
