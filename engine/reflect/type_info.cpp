/*
 * Looks up reflected fields and methods by name along the chain of declared bases, and walks
 * stored fields to write, read, copy and remap instances. A lookup yields the entry plus its
 * depth, and Adjust turns the object pointer into one for the type that owns the entry before the
 * entry's operations touch it. The Component overloads first convert to an instance pointer and
 * then follow the same path. Failed named access is logged here and reported as false or an empty
 * value.
 */
#include "engine/reflect/type_info.h"

#include "engine/core/log.h"
#include "engine/reflect/type_name.h"

namespace engine {

// Compares addresses, which works because the registry keeps one TypeInfo per type. A type counts
// as itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

namespace {
// The entry of a name on the nearest type that has one, `preferProperty` choosing between a member
// field and a property of the same name there.
template <class Fields, class Base>
TypeInfo::FieldRef Locate(const TypeInfo* t, std::string_view name, bool preferProperty, Fields fields, Base base) {
  for (int depth = 0; t; t = base(t), ++depth) {
    const FieldInfo* other = nullptr;
    for (const FieldInfo& f : fields(t)) {
      if (f.name() != name) continue;
      // An exact match ends the search; the other sort is only remembered until this type's list
      // is done. If the nearest type has just a property, LocateField returns that property rather
      // than a field further up, so callers must check isProperty.
      if (f.isProperty() == preferProperty) return {&f, depth};
      if (!other) other = &f;
    }
    if (other) return {other, depth};
  }
  return {};
}
}  // namespace

TypeInfo::FieldRef TypeInfo::LocateField(std::string_view name) const {
  return Locate(this, name, false, [](const TypeInfo* t) -> auto& { return t->fields_; }, [](const TypeInfo* t) { return t->base_; });
}

TypeInfo::FieldRef TypeInfo::LocateMember(std::string_view name) const {
  return Locate(this, name, true, [](const TypeInfo* t) -> auto& { return t->fields_; }, [](const TypeInfo* t) { return t->base_; });
}

void* TypeInfo::Adjust(void* obj, int depth) const {
  const TypeInfo* t = this;
  // Steps one base at a time, since a base subobject may sit at another address. With Truck
  // declaring Car and Car declaring Vehicle, depth 2 applies Truck's toBase_, then Car's, giving a
  // Vehicle pointer.
  for (int i = 0; i < depth && t; ++i, t = t->base_) obj = t->toBase_(obj);
  return obj;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const { return LocateMethod(name).method; }

TypeInfo::MethodRef TypeInfo::LocateMethod(std::string_view name) const {
  int depth = 0;
  for (const TypeInfo* t = this; t; t = t->base_, ++depth)
    for (const MethodInfo& m : t->methods_)
      if (m.name() == name) return {&m, depth};
  return {};
}

std::any TypeInfo::Get(const void* obj, std::string_view field) const {
  FieldRef f = LocateMember(field);
  if (!f) {
    Log::Error("{} has no field '{}'", name_, field);
    return {};
  }
  return f.field->ops().Get(Adjust(obj, f.depth));
}

bool TypeInfo::Set(void* obj, std::string_view field, const std::any& value) const {
  FieldRef f = LocateMember(field);
  if (!f) {
    Log::Error("{} has no field '{}'", name_, field);
    return false;
  }
  if (f.field->readOnly()) {
    Log::Error("cannot set {}.{}: it is read-only", name_, field);
    return false;
  }
  if (!f.field->ops().Set(Adjust(obj, f.depth), value)) {
    Log::Error("cannot store a {} in {}.{} ({})", value.has_value() ? ReadableTypeName(value.type()) : std::string("nothing"), name_, field,
               FieldKindName(f.field->kind()));
    return false;
  }
  return true;
}

bool TypeInfo::Invoke(void* obj, std::string_view method, const MethodArg& arg) const {
  MethodRef m = LocateMethod(method);
  if (!m) {
    Log::Error("{} has no method '{}'", name_, method);
    return false;
  }
  std::string why;
  if (!m.method->Call(Adjust(obj, m.depth), arg, why)) {
    Log::Error("cannot call {}.{}: {}", name_, method, why);
    return false;
  }
  return true;
}

bool TypeInfo::InvokeWith(void* obj, std::string_view method, std::span<const std::any> args) const {
  MethodRef m = LocateMethod(method);
  if (!m) {
    Log::Error("{} has no method '{}'", name_, method);
    return false;
  }
  std::string why;
  if (!m.method->CallAny(Adjust(obj, m.depth), args, why)) {
    Log::Error("cannot call {}.{}: {}", name_, method, why);
    return false;
  }
  return true;
}

namespace {
void* Instance(const TypeInfo& t, const Component* c) {
  // The const is dropped only to fit FromComponent. Its dynamic cast may move the address, so
  // callers use the returned pointer, not the component's.
  void* p = t.FromComponent(const_cast<Component*>(c));
  if (!p) Log::Error("{} is not a {}", c ? c->name() : std::string("null component"), t.name());
  return p;
}
}  // namespace

std::any TypeInfo::Get(const Component* c, std::string_view field) const {
  void* p = Instance(*this, c);
  return p ? Get(static_cast<const void*>(p), field) : std::any();
}

bool TypeInfo::Set(Component* c, std::string_view field, const std::any& value) const {
  void* p = Instance(*this, c);
  // The void pointer selects the other overload, so this does not call itself.
  return p && Set(p, field, value);
}

bool TypeInfo::Invoke(Component* c, std::string_view method, const MethodArg& arg) const {
  void* p = Instance(*this, c);
  return p && Invoke(p, method, arg);
}

bool TypeInfo::InvokeWith(Component* c, std::string_view method, std::span<const std::any> args) const {
  void* p = Instance(*this, c);
  return p && InvokeWith(p, method, args);
}

void TypeInfo::WriteJson(const void* obj, Json& out) const {
  // Starts from an empty object so that a type with no stored fields writes {} and earlier content
  // is dropped.
  out = Json::object();
  ForEachField(obj, [&](const FieldInfo& f, const void* p) {
    if (f.stored()) f.ops().Write(p, out[f.name()]);
  });
}

bool TypeInfo::ReadJson(void* obj, const Json& in, JsonReadContext& ctx) const {
  if (!in.is_object()) return ctx.Fail(fmt::format("expected an object for {}, got {}", name_, in.type_name()));
  bool ok = true;
  ForEachField(obj, [&](const FieldInfo& f, void* p) {
    // ForEachField cannot stop early, so after a failure the remaining fields are skipped here.
    // Fields read before the failure keep their new values.
    if (!ok || !f.stored()) return;
    auto it = in.find(f.name());
    if (it == in.end()) return;
    if (!f.ops().Read(p, *it, ctx)) ok = ctx.Within(f.name());
  });
  return ok;
}

void TypeInfo::CopyFields(const void* src, void* dst) const {
  // Recurses by hand because ForEachField carries one object pointer and copying needs two, both
  // moved to the base in step.
  if (base_) base_->CopyFields(toBase_(const_cast<void*>(src)), toBase_(dst));
  for (const FieldInfo& f : fields_)
    if (f.stored()) f.ops().Copy(src, dst);
}

void TypeInfo::RemapRefs(void* obj, const RefMapper& mapper) const {
  ForEachField(obj, [&](const FieldInfo& f, void* p) {
    if (f.stored() && f.mayHoldRefs()) f.ops().Remap(p, mapper);
  });
}

}  // namespace engine
