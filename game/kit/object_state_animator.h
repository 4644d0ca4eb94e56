#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// One animator parameter a state sets.
struct StateParameter {
  std::string name;
  virtual ~StateParameter() = default;
  virtual void Evaluate(engine::Animator& animator) const { (void)animator; }
};

/// Moves a float towards `Value` by `Lerp` (0..1) of the way each frame.
struct FloatParameter : StateParameter {
  float Value = 0;
  float Lerp = 0;
  void Evaluate(engine::Animator& animator) const override;
  static void Reflect(engine::TypeBuilder<FloatParameter>& t);
};

struct BoolParameter : StateParameter {
  bool Value = false;
  void Evaluate(engine::Animator& animator) const override;
  static void Reflect(engine::TypeBuilder<BoolParameter>& t);
};

struct IntParameter : StateParameter {
  int Value = 0;
  void Evaluate(engine::Animator& animator) const override;
  static void Reflect(engine::TypeBuilder<IntParameter>& t);
};

/// Holds an animator in the parameter values of the named state, else of the default one.
class ObjectStateAnimator : public engine::Behaviour {
 public:
  /// A named set of animator parameter values.
  struct State {
    std::string name;
    std::vector<FloatParameter> Floats;
    std::vector<BoolParameter> Booleans;
    std::vector<IntParameter> Integers;

    /// Floats, then bools, then ints, each in order.
    void Evaluate(engine::Animator& animator) const;
    static void Reflect(engine::TypeBuilder<State>& t);
  };

  std::string activeState;
  std::vector<State> States;
  State Default;
  bool UseDefaultState = true;
  /// Index into States by name; the first of two states of one name wins.
  std::map<std::string, size_t, std::less<>> stateMap;
  engine::Ref<engine::Animator> animator;

  void Awake() override;
  void Update() override;

  const std::string& ActiveState() const { return activeState; }
  void SetActiveState(const std::string& name) { activeState = name; }

  static void Reflect(engine::TypeBuilder<ObjectStateAnimator>& t);
};

}  // namespace game
