/*
 * Copies values between components every frame, with both sides named by text in content.
 * InitLinks turns those names into a pair of LinkEnds per link: an object path finds a transform,
 * a type name picks a component on it, and the last name becomes an animator parameter or a
 * reflected member. Update then only reads the source end as a `std::any` and hands it to the
 * target end, which converts it where needed. A side that can't be resolved stays unset and its
 * link is skipped until links are resolved again.
 */
#include "game/kit/parameter_linker_controller.h"

#include <cmath>

#include "engine/reflect/ref_mapper.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/transform_extensions.h"

namespace game {

using namespace engine;

namespace {

/// Sees the handle a value holds, whatever its component type, without changing it.
struct HandleProbe : RefMapper {
  // Mutable because Find is const in the base. `found` tells a value without any handle from one
  // whose handle is empty, and makes the first handle win if a value holds several.
  mutable ObjectId seen;
  mutable bool found = false;
  Object* Find(ObjectId id, bool& mapped) const override {
    if (!found) {
      seen = id;
      found = true;
    }
    mapped = false;
    return nullptr;
  }
};

/// The object a member's value refers to, or null when it holds none.
Object* ObjectOfValue(const std::any& value, const FieldInfo& field) {
  bool isObject = false;
  // A value recognised as an object answers at once, even when it is null. Other values that may
  // hold references are searched with the probe.
  if (Object* obj = detail::ObjectOfAny(value, isObject); isObject) return obj;
  if (!field.mayHoldRefs() || !value.has_value()) return nullptr;
  // RemapValue works in place, so it gets a copy and the caller's value stays as it was.
  std::any copy = value;
  HandleProbe probe;
  field.ops().RemapValue(copy, probe);
  return probe.found ? detail::ResolveObject(probe.seen) : nullptr;
}

// Only components and game objects can be walked; null for other objects ends a member path.
// InstanceOf must accept the same kinds.
const TypeInfo* TypeOfObject(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) return TypeRegistry::FindFor(c);
  if (dynamic_cast<GameObject*>(obj)) return TypeRegistry::Find(std::type_index(typeid(GameObject)));
  return nullptr;
}

/// The pointer the type's member operations expect for `obj`.
void* InstanceOf(Object* obj, const TypeInfo& type) {
  if (auto* c = dynamic_cast<Component*>(obj)) return type.FromComponent(c);
  // A void pointer carries no type, so the cast to GameObject has to come first; it may change the
  // address.
  if (auto* go = dynamic_cast<GameObject*>(obj)) return static_cast<void*>(go);
  return nullptr;
}

/// The data field (not a property) and the property of one name.
void FindMembers(const TypeInfo& type, std::string_view name, TypeInfo::FieldRef& field, TypeInfo::FieldRef& property) {
  // Both results are cleared first, so an unknown name leaves both empty. A name can yield a field
  // and a property at once; callers try the field first.
  field = {};
  property = {};
  if (TypeInfo::FieldRef f = type.LocateField(name); f && !f.field->isProperty()) field = f;
  if (TypeInfo::FieldRef p = type.LocateMember(name); p && p.field->isProperty()) property = p;
}

std::any ReadMember(Object* obj, const TypeInfo& type, const TypeInfo::FieldRef& ref) {
  void* p = InstanceOf(obj, type);
  // The member may be declared further up the type's hierarchy, so the pointer is adjusted by the
  // depth at which it was found. An empty result means there was no instance to read.
  return p ? ref.field->ops().Get(type.Adjust(p, ref.depth)) : std::any();
}

/// A value as text: numbers with two decimals for floats, whole numbers as they are.
bool AsText(const std::any& value, std::string& out) {
  // `any_cast` on a pointer matches the exact type only, so 1.5f gives "1.50", 3 gives "3" and
  // true gives "True", while a long or an enum returns false and leaves `out` alone.
  if (auto* f = std::any_cast<float>(&value)) return (out = FormatTwoDecimals(*f)), true;
  if (auto* d = std::any_cast<double>(&value)) return (out = FormatTwoDecimals(*d)), true;
  if (auto* i = std::any_cast<int>(&value)) return (out = std::to_string(*i)), true;
  if (auto* b = std::any_cast<bool>(&value)) return (out = *b ? "True" : "False"), true;
  return false;
}

bool WriteMember(Object* obj, const TypeInfo& type, const TypeInfo::FieldRef& ref, const std::any& value) {
  void* p = InstanceOf(obj, type);
  if (!p) return false;
  const FieldInfo& f = *ref.field;
  if (f.readOnly()) return false;
  void* owner = type.Adjust(p, ref.depth);
  // Lets numbers and bools feed a text member: a float of 2 arrives as "2.00". Values AsText
  // doesn't know go to Set unchanged, and its result decides.
  if (f.valueType() == std::type_index(typeid(std::string)) && !std::any_cast<std::string>(&value)) {
    std::string text;
    if (AsText(value, text)) return f.ops().Set(owner, std::any(text));
  }
  return f.ops().Set(owner, value);
}

}  // namespace

std::string FormatTwoDecimals(double value) {
  // fmt formats without the machine's locale; rounding is on the exact value.
  std::string s = fmt::format("{:.2f}", value);
  // Small negatives such as -0.001 round to "-0.00"; the sign is dropped so that a value hovering
  // around zero doesn't flicker. -0.01 keeps its sign.
  if (s == "-0.00") s = "0.00";
  return s;
}

void LinkEnd::Clear() { *this = LinkEnd{}; }

// Checked again on every update, because the animator or owner can be destroyed after it was
// resolved. A final name that matched nothing leaves an owner without field or property, which
// counts as unset.
bool LinkEnd::IsSet() const {
  if (parameterType != AnimatorParameterType::None) return animator.IsAlive();
  return owner.IsAlive() && ownerType && (field || property);
}

// The parameter type decides the route: an animator parameter if it is set, else the member, field
// before property. An empty result stands for "nothing to read", which SetValue refuses.
std::any LinkEnd::GetValue() const {
  switch (parameterType) {
    case AnimatorParameterType::Boolean: return animator ? std::any(animator->GetBool(parameterName)) : std::any();
    case AnimatorParameterType::Integer: return animator ? std::any(animator->GetInteger(parameterName)) : std::any();
    case AnimatorParameterType::Float: return animator ? std::any(animator->GetFloat(parameterName)) : std::any();
    case AnimatorParameterType::None: break;
  }
  Object* obj = owner.Get();
  if (!obj || !ownerType) return {};
  if (field) return ReadMember(obj, *ownerType, field);
  if (property) return ReadMember(obj, *ownerType, property);
  return {};
}

bool LinkEnd::SetValue(const std::any& value) const {
  // An empty source value leaves the target as it was instead of resetting it.
  if (!value.has_value()) return false;
  Animator* a = animator.Get();
  switch (parameterType) {
    case AnimatorParameterType::Boolean: {
      bool b = false;
      // Conversion goes into a local first, so a value that doesn't convert never reaches the
      // animator. The integer and float cases work the same way.
      if (!a || !detail::ConvertAny(value, b)) return false;
      a->SetBool(parameterName, b);
      return true;
    }
    case AnimatorParameterType::Integer: {
      int i = 0;
      if (!a || !detail::ConvertAny(value, i)) return false;
      a->SetInteger(parameterName, i);
      return true;
    }
    case AnimatorParameterType::Float: {
      float f = 0;
      if (!a || !detail::ConvertAny(value, f)) return false;
      a->SetFloat(parameterName, f);
      return true;
    }
    case AnimatorParameterType::None: break;
  }
  Object* obj = owner.Get();
  if (!obj || !ownerType) return false;
  if (field) return WriteMember(obj, *ownerType, field, value);
  if (property) return WriteMember(obj, *ownerType, property, value);
  return false;
}

// Needs the animator's controller to be assigned already, as the parameter list comes from it;
// without one the caller's `current` is returned.
AnimatorParameterType ParameterLink::GetAnimatorParameterType(const Animator& animator, std::string_view name,
                                                              AnimatorParameterType current) {
  const auto& controller = animator.runtimeAnimatorController();
  if (!controller) return current;
  for (const AnimatorControllerParameter& p : controller->parameters) {
    if (p.name != name) continue;
    switch (p.type) {
      case AnimatorControllerParameterType::Float: return AnimatorParameterType::Float;
      case AnimatorControllerParameterType::Int: return AnimatorParameterType::Integer;
      case AnimatorControllerParameterType::Bool: return AnimatorParameterType::Boolean;
      case AnimatorControllerParameterType::Trigger: return current;
    }
  }
  return current;
}

// Fills `end` only once the whole path is walked, so an early return leaves it as the caller
// prepared it. For "a.b.c" it follows the objects held by a and b, then looks up c on the last
// one. Those objects are fixed at this moment: if b later refers to another object, the link keeps
// the old one until links are resolved again.
void ParameterLink::GetNestedParameter(Object* owner, const std::string& path, LinkEnd& end) {
  if (!owner) return;
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Stops before the last part, which names the value itself and need not be an object. Splitting
  // yields at least one part, so `parts.back()` below is valid.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const TypeInfo* type = TypeOfObject(owner);
    if (!type) return;
    TypeInfo::FieldRef field, property;
    FindMembers(*type, parts[i], field, property);
    Object* next = nullptr;
    if (field) next = ObjectOfValue(ReadMember(owner, *type, field), *field.field);
    // The property is tried when the field is absent or holds no object.
    if (!next && property) next = ObjectOfValue(ReadMember(owner, *type, property), *property.field);
    // A path through a missing owner resolves to nothing, so the link is skipped.
    if (!next) return;
    owner = next;
  }
  const TypeInfo* type = TypeOfObject(owner);
  if (!type) return;
  FindMembers(*type, parts.back(), end.field, end.property);
  end.owner = Ref<Object>(owner);
  end.ownerType = type;
}

namespace {

void InitEnd(LinkEnd& end, AnimatorParameterType& storedType, Transform* root, const std::string& objectPath,
             const std::string& componentType, const std::string& parameterName) {
  // Clearing comes first so that a failed lookup can't leave the previous target connected. The
  // stored type is reset too, so a value loaded from content is replaced by what the animator
  // reports.
  end.Clear();
  storedType = AnimatorParameterType::None;
  end.parameterName = parameterName;
  Transform* at = TransformExtensions::FindByPath(root, objectPath);
  Component* component = nullptr;
  if (at)
    for (const auto& c : at->gameObject()->components())
      if (const TypeInfo* t = TypeRegistry::FindFor(c.get()); t && t->name() == componentType) {
        // The first component whose registered type name equals the text exactly is taken; further
        // ones of the same type can't be reached.
        component = c.get();
        break;
      }
  if (!component) return;
  if (auto* animator = dynamic_cast<Animator*>(component)) {
    end.animator = Ref<Animator>(animator);
    storedType = ParameterLink::GetAnimatorParameterType(*animator, parameterName, storedType);
  }
  end.parameterType = storedType;
  // Also covers an Animator whose parameters don't include the name, or include it as a trigger:
  // the name is then looked up as a member of the Animator component.
  if (storedType == AnimatorParameterType::None) ParameterLink::GetNestedParameter(component, parameterName, end);
}

}  // namespace

void ParameterLink::Init(Transform* self, Transform* customEntryPoint) {
  // Each side chooses its own starting transform, so one link can connect this object's hierarchy
  // with that of the custom entry point.
  InitEnd(source, SourceAnimatorParameterType, SourceEntryPoint == EntryPointMode::CustomEntryPoint ? customEntryPoint : self,
          SourceObjectPath, SourceComponentType, SourceParameterName);
  InitEnd(target, TargetAnimatorParameterType, TargetEntryPoint == EntryPointMode::CustomEntryPoint ? customEntryPoint : self,
          TargetObjectPath, TargetComponentType, TargetParameterName);
}

void ParameterLink::Update() {
  if (!source.IsSet() || !target.IsSet()) return;
  // The result is ignored: a write that fails is simply tried again next frame.
  target.SetValue(source.GetValue());
}

void ParameterLink::Reflect(TypeBuilder<ParameterLink>& t) {
  // Only the names and options are registered; `source` and `target` are rebuilt by Init.
  t.Field("name", &ParameterLink::name)
      .Field("SourceObjectPath", &ParameterLink::SourceObjectPath)
      .Field("SourceComponentType", &ParameterLink::SourceComponentType)
      .Field("SourceParameterName", &ParameterLink::SourceParameterName)
      .Field("SourceEntryPoint", &ParameterLink::SourceEntryPoint)
      .Field("SourceAnimatorParameterType", &ParameterLink::SourceAnimatorParameterType)
      .Field("TargetObjectPath", &ParameterLink::TargetObjectPath)
      .Field("TargetComponentType", &ParameterLink::TargetComponentType)
      .Field("TargetParameterName", &ParameterLink::TargetParameterName)
      .Field("TargetEntryPoint", &ParameterLink::TargetEntryPoint)
      .Field("TargetAnimatorParameterType", &ParameterLink::TargetAnimatorParameterType);
}

void ParameterLinkerController::ResolveCustomEntry() {
  // Dropped first, so that no failure below leaves an old entry point in use. Having no entry
  // component is a normal setup and isn't logged.
  customEntryPoint = {};
  Object* entry = CustomEntryComponent.Get();
  if (!entry) return;
  const TypeInfo* type = TypeOfObject(entry);
  if (!type) return;
  TypeInfo::FieldRef field, property;
  FindMembers(*type, CustomEntryParameter, field, property);
  const TypeInfo::FieldRef& member = field ? field : property;
  if (!member) {
    Log::Error("{}: {} has no member {} for the custom entry point", name(), type->name(), CustomEntryParameter);
    return;
  }
  Object* value = ObjectOfValue(ReadMember(entry, *type, member), *member.field);
  // A cast of null gives null, so an empty reference and a reference to a game object end in the
  // same error.
  auto* component = dynamic_cast<Component*>(value);
  if (!component) {
    Log::Error("{}: {}.{} is not a component", name(), type->name(), CustomEntryParameter);
    return;
  }
  customEntryPoint = Ref<Transform>(component->transform());
}

void ParameterLinkerController::InitLinks() {
  // Has to run before the loop, since each link takes the entry point it finds as a starting
  // transform.
  ResolveCustomEntry();
  for (ParameterLink& link : Links) link.Init(transform(), customEntryPoint.Get());
}

void ParameterLinkerController::Start() { InitLinks(); }

void ParameterLinkerController::OnTransformParentChanged() {
  // A new parent can change what the object paths lead to. Before Start there is nothing to redo,
  // as Start resolves the links itself.
  if (started()) InitLinks();
}

void ParameterLinkerController::Update() {
  // Links run in list order, so one can read what an earlier one wrote in the same frame.
  for (ParameterLink& link : Links) link.Update();
}

void ParameterLinkerController::Reflect(TypeBuilder<ParameterLinkerController>& t) {
  t.Field("CustomEntryComponent", &ParameterLinkerController::CustomEntryComponent)
      .Field("CustomEntryParameter", &ParameterLinkerController::CustomEntryParameter)
      .Field("Links", &ParameterLinkerController::Links);
}

}  // namespace game
