/*
 * Joins reflected type information to the JSON parser and writer, working on untyped pointers that
 * must point to an instance of `type`.
 */
#include "engine/reflect/json_text.h"

#include "engine/core/log.h"

namespace engine {

std::string JsonText::ToJson(const TypeInfo& type, const void* obj, bool pretty) {
  Json j;
  type.WriteJson(obj, j);
  return pretty ? j.dump(2) : j.dump();
}

bool JsonText::Parse(std::string_view text, Json& out, std::string& error) { return ParseJson(text, out, error); }

bool JsonText::FromJsonOverwrite(std::string_view text, const TypeInfo& type, void* obj, std::string* error) {
  JsonError failure;
  // Parse errors and field errors both end up in `failure`; the lambda supplies the latter, with
  // their path, through `why`.
  const bool ok = ReadJson(text, type.name(), [&](const Json& doc, std::string& why) {
    JsonReadContext ctx;
    if (type.ReadJson(obj, doc, ctx)) return true;
    why = ctx.Message();
    return false;
  }, failure);
  if (!ok) {
    Log::Error("cannot read {} from JSON: {}", type.name(), failure.what);
    // Written only on failure, so a caller's string keeps its old text on success.
    if (error) *error = failure.what;
  }
  return ok;
}

}  // namespace engine
