/*
 * Writes sets of animator parameter values chosen by state name. Awake caches the Animator and
 * maps each state name to its index. Each Update then looks up `activeState` and evaluates that
 * state, or `Default` when no state matches and `UseDefaultState` is on. SetActiveState only
 * stores the name, so a change reaches the animator at the next Update.
 */
#include "game/kit/object_state_animator.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void FloatParameter::Evaluate(Animator& animator) const {
  const float c = animator.GetFloat(name);
  // Starts from the animator's present value, so repeated calls close in on Value. From 0 towards
  // 10 with Lerp 0.25, the first call gives 2.5 and the second 4.375. Clamping keeps a Lerp above
  // 1 from overshooting; at 0, the default, the value stays put.
  animator.SetFloat(name, c + (Value - c) * MathF::Clamp01(Lerp));
}

void BoolParameter::Evaluate(Animator& animator) const { animator.SetBool(name, Value); }

void IntParameter::Evaluate(Animator& animator) const { animator.SetInteger(name, Value); }

void FloatParameter::Reflect(TypeBuilder<FloatParameter>& t) {
  t.Field("name", &FloatParameter::name).Field("Value", &FloatParameter::Value).Field("Lerp", &FloatParameter::Lerp);
}

void BoolParameter::Reflect(TypeBuilder<BoolParameter>& t) {
  t.Field("name", &BoolParameter::name).Field("Value", &BoolParameter::Value);
}

void IntParameter::Reflect(TypeBuilder<IntParameter>& t) {
  t.Field("name", &IntParameter::name).Field("Value", &IntParameter::Value);
}

void ObjectStateAnimator::State::Evaluate(Animator& animator) const {
  for (const FloatParameter& p : Floats) p.Evaluate(animator);
  for (const BoolParameter& p : Booleans) p.Evaluate(animator);
  for (const IntParameter& p : Integers) p.Evaluate(animator);
}

void ObjectStateAnimator::State::Reflect(TypeBuilder<ObjectStateAnimator::State>& t) {
  t.Field("name", &ObjectStateAnimator::State::name)
      .Field("Floats", &ObjectStateAnimator::State::Floats)
      .Field("Booleans", &ObjectStateAnimator::State::Booleans)
      .Field("Integers", &ObjectStateAnimator::State::Integers);
}

void ObjectStateAnimator::Awake() {
  animator = Ref<Animator>(GetComponent<Animator>());
  stateMap.clear();
  // `emplace` leaves an existing key alone, which is what makes the first of two equal names win.
  // Update never rebuilds the map, so states renamed or added after Awake are not found by their
  // new names.
  for (size_t i = 0; i < States.size(); ++i) stateMap.emplace(States[i].name, i);
}

void ObjectStateAnimator::Update() {
  Animator* a = animator.Get();
  if (!a) return;
  if (!activeState.empty()) {
    // The index check covers a `States` list that has shrunk since Awake; such a name falls
    // through to the default, as an unknown one does.
    if (auto it = stateMap.find(activeState); it != stateMap.end() && it->second < States.size()) {
      States[it->second].Evaluate(*a);
      // Default is an alternative, not a base layer: parameters the active state doesn't list are
      // left as they are.
      return;
    }
  }
  if (UseDefaultState) Default.Evaluate(*a);
}

void ObjectStateAnimator::Reflect(TypeBuilder<ObjectStateAnimator>& t) {
  t.Field("ActiveState", &ObjectStateAnimator::activeState)
      .Field("States", &ObjectStateAnimator::States)
      .Field("Default", &ObjectStateAnimator::Default)
      .Field("UseDefaultState", &ObjectStateAnimator::UseDefaultState)
      .Method("SetActiveState", &ObjectStateAnimator::SetActiveState);
}

}  // namespace game
