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
  Json doc;
  std::string why;
  bool ok = Parse(text, doc, why);
  if (ok) {
    JsonReadContext ctx;
    ok = type.ReadJson(obj, doc, ctx);
    if (!ok) why = ctx.Message();
  }
  if (!ok) {
    Log::Error("cannot read {} from JSON: {}", type.name(), why);
    if (error) *error = why;
  }
  return ok;
}

}  // namespace engine
