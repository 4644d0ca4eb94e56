#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Animator;
struct AnimatorStateInfo;

/// Script attached to a controller state by type name; each animator gets its own instance per state.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  /// The state starts playing (when a transition into it begins, or on Play).
  virtual void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  /// Every evaluation while the state plays, also while it blends in or out.
  virtual void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  /// The state stops playing (a transition out of it ended, or Play replaced it).
  virtual void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
};

/// Makes state behaviours from the type names controllers list.
class StateBehaviours {
 public:
  using Factory = std::function<std::unique_ptr<StateBehaviour>()>;

  /// Registers T (default-constructible) under a name; a repeat replaces the earlier one.
  template <class T>
  static void Register(const std::string& name) {
    static_assert(std::is_base_of_v<StateBehaviour, T>, "T must derive from StateBehaviour");
    Register(name, [] { return std::make_unique<T>(); });
  }
  static void Register(const std::string& name, Factory factory);
  /// A new instance, or null when nothing is registered under the name.
  static std::unique_ptr<StateBehaviour> Create(const std::string& name);
};

}  // namespace engine
