#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/reflect/type_info.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Where a link's object path starts.
enum class EntryPointMode { ThisTransform = 0, CustomEntryPoint = 1 };
/// Which animator parameter kind a side reads or writes; None means a named member.
enum class AnimatorParameterType { None = 0, Boolean = 1, Integer = 2, Float = 3 };

/// One side of a link as resolved at set-up: the owner of the final member (or the animator) and
/// the member's handles.
struct LinkEnd {
  engine::Ref<engine::Object> owner;
  const engine::TypeInfo* ownerType = nullptr;
  /// The data field of the final name, if the owner's type has one.
  engine::TypeInfo::FieldRef field;
  /// The property of the final name, if the owner's type has one.
  engine::TypeInfo::FieldRef property;
  AnimatorParameterType parameterType = AnimatorParameterType::None;
  engine::Ref<engine::Animator> animator;
  std::string parameterName;

  /// Forgets everything resolved.
  void Clear();
  /// Whether there is something to read or write.
  bool IsSet() const;
  std::any GetValue() const;
  /// Logged and false when the value does not fit.
  bool SetValue(const std::any& value) const;
};

/// Copies one named member (or animator parameter) to another every frame.
struct ParameterLink {
  std::string name;
  std::string SourceObjectPath;
  std::string SourceComponentType;
  std::string SourceParameterName;
  EntryPointMode SourceEntryPoint = EntryPointMode::ThisTransform;
  AnimatorParameterType SourceAnimatorParameterType = AnimatorParameterType::None;
  std::string TargetObjectPath;
  std::string TargetComponentType;
  std::string TargetParameterName;
  EntryPointMode TargetEntryPoint = EntryPointMode::ThisTransform;
  AnimatorParameterType TargetAnimatorParameterType = AnimatorParameterType::None;

  LinkEnd source;
  LinkEnd target;

  /// Resolves both sides again from scratch.
  void Init(engine::Transform* self, engine::Transform* customEntryPoint);
  /// Reads the source and writes the target when both are resolved.
  void Update();

  static void Reflect(engine::TypeBuilder<ParameterLink>& t);

  /// Walks a "."-separated member path from `owner`, filling `end`'s owner and final member.
  static void GetNestedParameter(engine::Object* owner, const std::string& path, LinkEnd& end);
  /// The kind of the animator's first parameter of that name; `current` for none or a trigger.
  static AnimatorParameterType GetAnimatorParameterType(const engine::Animator& animator, std::string_view name,
                                                        AnimatorParameterType current);
};

/// Copies values between components every frame, configured by names in content.
class ParameterLinkerController : public engine::Behaviour {
 public:
  engine::Ref<engine::Object> CustomEntryComponent;
  std::string CustomEntryParameter;
  engine::Ref<engine::Transform> customEntryPoint;
  std::vector<ParameterLink> Links;

  void Start() override;
  void OnTransformParentChanged() override;
  void Update() override;

  /// Resolves the custom entry point, then every link.
  void InitLinks();

  static void Reflect(engine::TypeBuilder<ParameterLinkerController>& t);

 private:
  void ResolveCustomEntry();
};

/// A number as text with two decimals, the same on every machine.
std::string FormatTwoDecimals(double value);

}  // namespace game
