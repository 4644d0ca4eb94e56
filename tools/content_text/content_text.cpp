/*
 * Lays out a JSON value as text by recursion, keeping short shallow values on one line and
 * indenting the rest, and separately writes text to a file.
 */
#include "tools/content_text/content_text.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace content_tools {

using Json = nlohmann::ordered_json;

std::string FormatContentJson(const Json& v, int indent) {
  auto scalar = [](const Json& j) {
    if (j.is_number_float()) {
      char buf[32];
      // Gives the shortest digits that read back as the same double, so 0.1 stays 0.1 and 2.0
      // becomes 2.
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, j.get<double>());
      return ec == std::errc() ? std::string(buf, end) : j.dump();
    }
    return j.dump();
  };
  if (!v.is_structured()) return scalar(v);
  const bool array = v.is_array();
  if (v.empty()) return array ? "[]" : "{}";
  // Values of scalars, or of lists of scalars, go on one line when it stays short.
  const bool simple = std::all_of(v.begin(), v.end(), [](const Json& e) {
    return !e.is_structured() || (e.is_array() && std::none_of(e.begin(), e.end(), [](const Json& x) { return x.is_structured(); }));
  });
  if (simple) {
    std::string flat;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!flat.empty()) flat += ", ";
      if (!array) flat += Json(it.key()).dump() + ": ";
      // A nested list too long for one line comes back broken, but then flat also exceeds 100 and
      // is dropped.
      flat += FormatContentJson(it.value());
    }
    // Brackets and a preceding key aren't counted: at indent 4, flat may hold 96 characters.
    if (flat.size() + static_cast<size_t>(indent) <= 100) return array ? "[" + flat + "]" : "{ " + flat + " }";
  }
  const std::string pad(static_cast<size_t>(indent) + 2, ' ');
  std::string out = array ? "[\n" : "{\n";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += pad;
    if (!array) out += Json(it.key()).dump() + ": ";
    out += FormatContentJson(it.value(), indent + 2);
  }
  out += '\n';
  out.append(static_cast<size_t>(indent), ' ');
  out += array ? ']' : '}';
  return out;
}

bool WriteText(const std::filesystem::path& file, const std::string& text) {
  // Binary mode keeps "\n" a single byte on Windows too.
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace content_tools
