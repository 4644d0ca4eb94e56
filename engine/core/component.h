#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Collision;
class Routine;
class Coroutine;

/// Something attached to a game object. Engine components override the lifecycle hooks.
class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  /// Called once when the component first becomes part of an active hierarchy.
  virtual void Awake() {}
  /// Called when the component becomes enabled and active.
  virtual void OnEnable() {}
  /// Called when the component stops being enabled and active.
  virtual void OnDisable() {}
  /// Called once before the component is freed (only if Awake ran).
  virtual void OnDestroy() {}
  /// Called on the component and every descendant's components when an ancestor changes.
  virtual void OnTransformParentChanged() {}
  /// Called on an active object's enabled components when a direct child is added, moved away or destroyed.
  virtual void OnTransformChildrenChanged() {}

  /// Own enabled flag; components without one are always enabled.
  bool enabledSelf() const { return enabled_; }
  /// Whether the component has an enabled flag of its own (behaviours, colliders).
  virtual bool hasEnabledFlag() const { return false; }
  /// Sets the enabled flag of a component that has one (content and copies use it); false otherwise.
  bool TrySetEnabled(bool value) {
    if (!hasEnabledFlag()) return false;
    SetEnabledSelf(value);
    return true;
  }
  /// Whether the component is enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  Component() = default;
  /// Switches the own enabled flag and runs enable/disable callbacks as needed.
  void SetEnabledSelf(bool value);

 private:
  friend class GameObject;
  friend class World;
  void DestroyNow() override;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledActive_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
};

/// A component with an enabled flag.
class ToggleableComponent : public Component {
 public:
  bool hasEnabledFlag() const override { return true; }
  bool enabled() const { return enabledSelf(); }
  void SetEnabled(bool value) { SetEnabledSelf(value); }
};

/// Which per-frame callbacks a behaviour type overrides, so the loop only calls those.
enum CallbackBits : uint32_t {
  kCallUpdate = 1u << 0,
  kCallLateUpdate = 1u << 1,
  kCallFixedUpdate = 1u << 2,
  kCallStart = 1u << 3,
  /// Overrides OnAnimatorMove (takes over an animator's root motion).
  kCallAnimatorMove = 1u << 4,
  /// Overrides a collision or trigger callback (physics tracks contacts only for these).
  kCallContacts = 1u << 5,
  /// Overrides OnTriggerStay or OnCollisionStay (physics sends stays only to these).
  kCallTriggerStay = 1u << 6,
  kCallCollisionStay = 1u << 7,
  kCallAll = 0xffffffffu,
};

/// Base of game components: per-frame callbacks, contacts and routines.
class Behaviour : public ToggleableComponent {
 public:
  /// Once, before the first Update, in the frame's start phase.
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnParticleCollision(GameObject*) {}
  virtual void OnJointBreak(float breakForce) { (void)breakForce; }
  virtual void OnAnimatorMove() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}

  /// Starts a routine hosted by this component; its first step runs now.
  Coroutine StartCoroutine(Routine routine);
  /// Stops one routine started on this component.
  void StopCoroutine(const Coroutine& routine);
  /// Stops every routine hosted by this component.
  void StopAllCoroutines();

  /// Whether Start has run.
  bool started() const { return started_; }
  uint32_t callbackMask() const { return callbackMask_; }

 private:
  friend class World;
  friend class GameObject;
  uint32_t callbackMask_ = kCallAll;
  bool started_ = false;
  bool startQueued_ = false;
  int updateSlot_ = -1;
  int lateSlot_ = -1;
  int fixedSlot_ = -1;

 public:
  /// Set by the routine runner while this behaviour hosts routines.
  int hostedRoutines = 0;
};

namespace detail {
template <class T>
constexpr uint32_t CallbackMaskOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) m |= kCallUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>) m |= kCallLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Behaviour::FixedUpdate)>) m |= kCallFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Start), decltype(&Behaviour::Start)>) m |= kCallStart;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimatorMove), decltype(&Behaviour::OnAnimatorMove)>)
      m |= kCallAnimatorMove;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Behaviour::OnCollisionEnter)> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Behaviour::OnCollisionStay)> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Behaviour::OnCollisionExit)> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Behaviour::OnTriggerEnter)> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Behaviour::OnTriggerStay)> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Behaviour::OnTriggerExit)>)
      m |= kCallContacts;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Behaviour::OnTriggerStay)>)
      m |= kCallTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Behaviour::OnCollisionStay)>)
      m |= kCallCollisionStay;
    return m;
  }
}
}  // namespace detail

}  // namespace engine
