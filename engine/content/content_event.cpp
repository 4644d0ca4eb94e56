#include "engine/content/content_event.h"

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
                                                  {"Object", ArgKind::Object}});
  t.Field("target", &PersistentCall::target)
      .Field("targetPath", &PersistentCall::targetPath)
      .Field("component", &PersistentCall::component)
      .Field("method", &PersistentCall::method)
      .Field("argKind", &PersistentCall::argKind)
      .Field("boolArg", &PersistentCall::boolArg)
      .Field("intArg", &PersistentCall::intArg)
      .Field("floatArg", &PersistentCall::floatArg)
      .Field("stringArg", &PersistentCall::stringArg)
      .Field("objectArg", &PersistentCall::objectArg);
}

MethodArg PersistentCall::Argument() const {
  switch (argKind) {
    case ArgKind::None: return {};
    case ArgKind::Bool: return boolArg;
    case ArgKind::Int: return intArg;
    case ArgKind::Float: return floatArg;
    case ArgKind::String: return stringArg;
    case ArgKind::Object: return objectArg.Get();
  }
  return {};
}

bool PersistentCall::WarnOnce(const std::string& why) const {
  if (!warned_) {
    warned_ = true;
    Log::Warning("content call {}: {} (skipped)", method, why);
  }
  return false;
}

bool PersistentCall::Invoke() const {
  Object* t = target.Get();
  if (!t && !targetPath.empty()) t = GameObject::Find(targetPath);
  if (!t) return WarnOnce(targetPath.empty() ? "its target is missing" : "no active object at " + targetPath);
  auto* self = dynamic_cast<Component*>(t);
  GameObject* go = self ? self->gameObject() : dynamic_cast<GameObject*>(t);
  if (!go) return WarnOnce("its target is not an object or component");

  const TypeInfo* wanted = nullptr;
  if (!component.empty()) {
    wanted = TypeRegistry::Find(component);
    if (!wanted) return WarnOnce("unknown component type " + component);
  }
  // The target component itself first, then the object's components in order.
  std::vector<Component*> candidates;
  if (self) candidates.push_back(self);
  for (const auto& c : go->components())
    if (c.get() != self) candidates.push_back(c.get());
  for (Component* c : candidates) {
    const TypeInfo* type = TypeRegistry::FindFor(c);
    if (!type || (wanted && !type->IsA(*wanted))) continue;
    const MethodInfo* m = type->FindMethod(method);
    if (!m) continue;
    if (m->argKind() != argKind)
      return WarnOnce(fmt::format("{}.{} takes {}, the call gives {}", type->name(), method, ArgKindName(m->argKind()),
                                  ArgKindName(argKind)));
    return type->Invoke(c, method, Argument());
  }
  return WarnOnce(fmt::format("{} has no {}with a method {}", go->name(), component.empty() ? "component " : component + " ", method));
}

void ContentEvent::Invoke() {
  for (const PersistentCall& call : calls) call.Invoke();
  listeners_.Invoke();
}

void RegisterContentTypes() {
  TypeRegistry::Register<PersistentCall>("PersistentCall");
  TypeRegistry::Register<ContentEvent>("ContentEvent");
}

}  // namespace engine
