/*
 * Saves, loads and remaps records whose type is known only at run time, with TypeInfo doing the
 * per-field work. Loading looks the type up by name, fills a default instance and assigns the
 * caller's value last, so a failed read leaves it as it was.
 */
#include "engine/reflect/record_value.h"

#include "engine/reflect/type_registry.h"

namespace engine::detail {

void WriteRecordValue(const RecordValue& v, Json& out) {
  if (v.empty()) {
    out = nullptr;
    return;
  }
  out = Json::object();
  out["type"] = v.type()->name();
  v.type()->WriteJson(v.data(), out["data"]);
}

bool ReadRecordValue(const Json& in, RecordValue& v, JsonReadContext& ctx) {
  if (in.is_null()) {
    v = RecordValue();
    return true;
  }
  if (!in.is_object()) return ctx.Fail(fmt::format("expected {{\"type\": name, \"data\": {{...}}}}, got {}", in.type_name()));
  auto type = in.find("type");
  if (type == in.end() || !type->is_string()) return ctx.Fail("a record value needs a \"type\" name");
  const std::string& name = type->get_ref<const std::string&>();
  const TypeInfo* info = TypeRegistry::Find(name);
  if (!info || !info->isRecord()) return ctx.Fail(fmt::format("unknown record type '{}'", name));
  std::shared_ptr<void> value = info->MakeShared();
  // Missing data is accepted and gives a default instance.
  if (auto data = in.find("data"); data != in.end() && !info->ReadJson(value.get(), *data, ctx)) return ctx.Within("data");
  v = RecordValue(info, std::move(value));
  return true;
}

void RemapRecordValue(RecordValue& v, const RefMapper& mapper) {
  if (v.empty()) return;
  const TypeInfo& type = *v.type();
  bool holdsRefs = false;
  // Base fields are visited too. Fields left out of stored text do not count, because RemapRefs
  // skips them as well; with no candidates the value stays shared.
  type.ForEachField(v.data(), [&](const FieldInfo& f, const void*) { holdsRefs = holdsRefs || (f.stored() && f.mayHoldRefs()); });
  if (!holdsRefs) return;
  // Copies may share the value, so the remapped handles go into a new one.
  std::shared_ptr<void> copy = type.MakeShared();
  type.CopyFields(v.data(), copy.get());
  type.RemapRefs(copy.get(), mapper);
  v = RecordValue(&type, std::move(copy));
}

}  // namespace engine::detail
