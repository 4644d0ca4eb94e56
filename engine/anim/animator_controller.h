#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

/// Stable hash of a parameter, state or tag name (FNV-1a, as a signed int).
int AnimatorStringToHash(std::string_view name);

/// Kind of an animator parameter.
enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

/// A parameter the state machines read: name, kind and starting value.
struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

/// How a layer's pose combines with the layers below it.
enum class AnimatorLayerBlendingMode { Override, Additive };

/// Test of a transition condition against a parameter.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// One condition of a transition; every condition must hold.
struct AnimatorCondition {
  /// Index into AnimatorController::parameters.
  int parameter = -1;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

/// A move from one state (or from any state) to another.
struct AnimatorStateTransition {
  /// Source state index, -1 for any state.
  int from = -1;
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  /// Normalised time of the source state at which the transition may start.
  float exitTime = 1;
  /// Seconds when `hasFixedDuration`, otherwise a fraction of the source state's length.
  float duration = 0.25f;
  bool hasFixedDuration = true;
  /// Normalised time the destination starts at.
  float offset = 0;
  /// Any-state transitions only: whether it may restart its own destination.
  bool canTransitionToSelf = false;
};

/// One clip of a blend tree and where it sits on the blend axes.
struct BlendTreeChild {
  std::shared_ptr<AnimationClip> clip;
  std::string clipPath;
  /// 1-D trees.
  float threshold = 0;
  /// 2-D trees.
  Vector2 position;
  /// Multiplies the child's playback rate.
  float timeScale = 1;
};

/// Clips blended by one float parameter (1-D, by thresholds) or two (2-D, by inverse squared distance).
struct BlendTree {
  bool twoD = false;
  int parameterX = -1;
  int parameterY = -1;
  /// 1-D trees keep these sorted by threshold.
  std::vector<BlendTreeChild> children;

  /// Weight of each child for the parameter values; they sum to 1.
  std::vector<float> Weights(float x, float y) const;
};

/// A node of a layer's state machine: a clip or a blend tree played at a speed.
struct AnimatorState {
  std::string name;
  int nameHash = 0;
  int fullPathHash = 0;
  std::string tag;
  int tagHash = 0;
  std::shared_ptr<AnimationClip> clip;
  std::string clipPath;
  std::unique_ptr<BlendTree> blendTree;
  float speed = 1;
  /// Float parameter multiplying the speed, -1 for none.
  int speedParameter = -1;
  /// Registered state behaviour type names; each animator makes its own instances.
  std::vector<std::string> behaviours;
};

/// A layer: its weight, blending, bone mask and state machine.
struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;
  AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
  /// Bone paths the layer may move; empty moves every bone its clips key.
  std::vector<std::string> mask;
  std::vector<AnimatorState> states;
  int defaultState = 0;
  std::vector<AnimatorStateTransition> transitions;

  /// State index by short name, -1 if none.
  int FindState(const std::string& name) const;
};

/// Parameters and layered state machines, shared by every animator that runs it. Stored as
/// content/<folder>/<Name>.controller.json and loaded as resource "<folder>/<Name>":
///   { "type": "AnimatorController", "name": "Humanoid",
///     "parameters": [ { "name": "Speed", "type": "Float" | "Int" | "Bool" | "Trigger", "default": 0 } ],
///     "layers": [ { "name": "Base Layer", "weight": 1, "blending": "Override" | "Additive",
///                   "mask": [ "Humanoid/Hips/Spine" ] (a path covers the bones under it),
///                   "defaultState": "Locomotion",
///                   "states": [ { "name": "Attack", "clip": "Animations/Attack", "tag": "Attack", "speed": 1,
///                                 "speedParameter": "Float parameter", "behaviours": [ "Registered name" ] },
///                               { "name": "Locomotion", "blendTree": { "type": "1D", "parameter": "Speed",
///                                 "children": [ { "clip": "Animations/Idle", "threshold": 0 } ] } },
///                               (2-D: "type": "2D", "parameterX", "parameterY", children with "position": [x, y]) ],
///                   "transitions": [ { "from": "State" | "AnyState", "to": "State", "hasExitTime": false,
///                                      "exitTime": 1, "duration": 0.25, "fixedDuration": true, "offset": 0,
///                                      "canTransitionToSelf": false,
///                                      "conditions": [ { "parameter": "Trigger", "mode": "If" | "IfNot" |
///                                                        "Greater" | "Less" | "Equals" | "NotEqual", "threshold": 0 } ] } ] } ] }
class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  /// Parameter index by name, -1 if none.
  int FindParameter(const std::string& name) const;
  /// Every clip the controller plays, once each.
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

  /// Reads a controller from JSON text; clips load by resource path through `loadClip` (a clip that
  /// does not load leaves its state without one). Nothing (and `why` filled) when the text is
  /// malformed or names a missing state or parameter.
  static std::shared_ptr<AnimatorController> FromJsonText(
      const std::string& text, const std::function<std::shared_ptr<AnimationClip>(const std::string&)>& loadClip,
      std::string& why);
};

}  // namespace engine
