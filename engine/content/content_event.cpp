/*
 * Turns a call stored in content into a real method call through the type registry. Invoke
 * resolves the target to a component that has the method, checks the method's parameters against
 * the event's argument types or the stored constant, and then calls it. Fits runs the same two
 * steps without calling, which lets an event refuse a bad call early. Warnings and errors share
 * one flag, so after the first logged problem a call fails silently.
 */
#include "engine/content/content_event.h"

#include "engine/content/core_properties.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

void PersistentCall::Reflect(TypeBuilder<PersistentCall>& t) {
  // Content names argument kinds; stored text keeps numbers.
  TypeRegistry::RegisterEnum<ArgKind>("ArgKind", {{"None", ArgKind::None},
                                                  {"Bool", ArgKind::Bool},
                                                  {"Int", ArgKind::Int},
                                                  {"Float", ArgKind::Float},
                                                  {"String", ArgKind::String},
                                                  {"Object", ArgKind::Object},
                                                  {"Vector2", ArgKind::Vector2},
                                                  {"Record", ArgKind::Record}});
  // These names are the keys content uses for a call. The warned_ flag is left out because it is
  // run-time state.
  t.Field("target", &PersistentCall::target)
      .Field("targetPath", &PersistentCall::targetPath)
      .Field("component", &PersistentCall::component)
      .Field("method", &PersistentCall::method)
      .Field("dynamic", &PersistentCall::dynamic)
      .Field("argKind", &PersistentCall::argKind)
      .Field("boolArg", &PersistentCall::boolArg)
      .Field("intArg", &PersistentCall::intArg)
      .Field("floatArg", &PersistentCall::floatArg)
      .Field("stringArg", &PersistentCall::stringArg)
      .Field("objectArg", &PersistentCall::objectArg)
      .Field("vector2Arg", &PersistentCall::vector2Arg)
      .Field("recordArg", &PersistentCall::recordArg);
}

MethodArg PersistentCall::Argument() const {
  switch (argKind) {
    case ArgKind::None: return {};
    case ArgKind::Bool: return boolArg;
    case ArgKind::Int: return intArg;
    case ArgKind::Float: return floatArg;
    case ArgKind::String: return stringArg;
    case ArgKind::Object: return objectArg.Get();
    case ArgKind::Vector2: return vector2Arg;
    case ArgKind::Record: return recordArg;
  }
  // Reached when argKind holds a value that no case names; the call then carries no argument.
  return {};
}

// The result is a constant false so that Invoke can log and fail in one return statement. The flag
// is mutable because Invoke is const.
bool PersistentCall::WarnOnce(const std::string& why) const {
  if (!warned_) {
    warned_ = true;
    Log::Warning("content call {}: {} (skipped)", method, why);
  }
  return false;
}

bool PersistentCall::ErrorOnce(const std::string& why) const {
  if (!warned_) {
    warned_ = true;
    Log::Error("content call {}: {} (skipped)", method, why);
  }
  return false;
}

// What a successful lookup yields. The method reference also carries the depth that Adjust needs
// to turn the component's object pointer into the one the method expects.
struct PersistentCall::Resolved {
  Component* component = nullptr;
  const TypeInfo* type = nullptr;
  TypeInfo::MethodRef method;
};

bool PersistentCall::Resolve(Resolved& out, std::string& why, bool& missing) const {
  missing = false;
  Object* t = target.Get();
  // A nonzero generation means the handle once named an object, so targetPath is not tried as a
  // fallback. Leaving why empty is the signal that makes Invoke return false without logging.
  if (!t && target.id().generation != 0) {
    // Its target was destroyed: skipped quietly, like a listener of a destroyed owner.
    missing = true;
    return false;
  }
  if (!t && !targetPath.empty()) t = GameObject::Find(targetPath);
  if (!t) {
    missing = true;
    why = targetPath.empty() ? "its target is missing" : "no active object at " + targetPath;
    return false;
  }
  // The target may be a component or a game object; either way the search covers the components of
  // one game object.
  auto* self = dynamic_cast<Component*>(t);
  GameObject* go = self ? self->gameObject() : dynamic_cast<GameObject*>(t);
  if (!go) return (why = "its target is not an object or component"), false;

  const TypeInfo* wanted = nullptr;
  if (!component.empty()) {
    wanted = TypeRegistry::Find(component);
    if (!wanted) return (why = "unknown component type " + component), false;
  }
  // The target component itself first, then the object's components in order.
  std::vector<Component*> candidates;
  if (self) candidates.push_back(self);
  for (const auto& c : go->components())
    if (c.get() != self) candidates.push_back(c.get());
  for (Component* c : candidates) {
    const TypeInfo* type = TypeRegistry::FindFor(c);
    // Components of unregistered types are passed over. IsA also lets a call that names a base
    // type match a component derived from it.
    if (!type || (wanted && !type->IsA(*wanted))) continue;
    TypeInfo::MethodRef m = type->LocateMethod(method);
    if (!m) continue;
    out = {c, type, m};
    return true;
  }
  // The middle part brings its own trailing space: "Door has no component with a method Open"
  // without a type name, "Door has no Lamp with a method Open" with one.
  why = fmt::format("{} has no {}with a method {}", go->name(), component.empty() ? "component " : component + " ", method);
  return false;
}

namespace {
// An empty list gives "()", so messages about events without arguments still read well.
std::string TypeList(std::span<const std::type_index> types) {
  std::string out;
  for (const std::type_index& t : types) out += (out.empty() ? "" : ", ") + ReadableTypeName(t);
  return "(" + out + ")";
}
}  // namespace

// A constant call ignores the event's types. Its parameter count is tested before the kind, so an
// Int constant for a method taking two ints is reported as a wrong count.
std::string PersistentCall::Mismatch(const Resolved& r, std::span<const std::type_index> types) const {
  const MethodInfo& m = *r.method.method;
  if (dynamic) {
    if (m.Accepts(types)) return {};
    return fmt::format("{}.{} takes {}, the event gives {}", r.type->name(), method, TypeList(m.params()), TypeList(types));
  }
  if (m.paramCount() > 1)
    return fmt::format("{}.{} takes {} arguments, a constant call gives one", r.type->name(), method, m.paramCount());
  if (m.argKind() != argKind)
    return fmt::format("{}.{} takes {}, the call gives {}", r.type->name(), method, ArgKindName(m.argKind()), ArgKindName(argKind));
  return {};
}

bool PersistentCall::Fits(std::span<const std::type_index> types, std::string& why) const {
  Resolved r;
  bool missing = false;
  // The reason for a failed lookup goes into this local string, so why stays untouched when the
  // answer is true only because nothing could be resolved.
  std::string unresolved;
  if (!Resolve(r, unresolved, missing)) return true;  // checked again when invoked
  why = Mismatch(r, types);
  return why.empty();
}

bool PersistentCall::Invoke(std::span<const std::type_index> types, void* const* args) const {
  Resolved r;
  std::string why;
  bool missing = false;
  if (!Resolve(r, why, missing)) return why.empty() ? false : WarnOnce(why);
  if (std::string bad = Mismatch(r, types); !bad.empty()) {
    // A dynamic call whose method has other parameters is a content error; a constant of the wrong
    // kind warns as it always has.
    return dynamic ? ErrorOnce(bad) : WarnOnce(bad);
  }
  // The args are untyped pointers, so this must stay after the Mismatch test, which has confirmed
  // that the method accepts the event's types.
  if (dynamic) {
    // Nothing of this call is touched after the method runs: it may destroy the call's owner.
    r.method.method->CallArgs(r.type->Adjust(r.type->FromComponent(r.component), r.method.depth), args);
    return true;
  }
  return r.type->Invoke(r.component, method, Argument());
}

void RegisterContentTypes() {
  TypeRegistry::Register<PersistentCall>("PersistentCall");
  TypeRegistry::Register<ContentEvent>("ContentEvent");
  RegisterCoreProperties();
}

}  // namespace engine
