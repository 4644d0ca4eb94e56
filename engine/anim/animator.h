#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/humanoid_bone.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/reflect/asset_ref.h"
#include "engine/reflect/type_builder.h"

namespace engine {

class Transform;

/// What a layer's current or next state is doing, as seen after the last evaluation.
struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  int tagHash = 0;
  /// Whole loops plus the fraction of the current one.
  float normalizedTime = 0;
  /// Seconds of one loop at speed 1.
  float length = 0;
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;

  /// Whether this is the state with the short name or the "Layer.State" path.
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

/// A clip a state plays and its weight within the state.
struct AnimatorClipInfo {
  std::shared_ptr<AnimationClip> clip;
  float weight = 0;
};

/// How strongly a target match pulls position (per axis) and rotation.
struct MatchTargetWeightMask {
  MatchTargetWeightMask() = default;
  MatchTargetWeightMask(Vector3 positionXYZWeight_, float rotationWeight_)
      : positionXYZWeight(positionXYZWeight_), rotationWeight(rotationWeight_) {}
  Vector3 positionXYZWeight = Vector3::one;
  float rotationWeight = 1;
};

/// Plays an animator controller on the bones under its object: parameters, layered state machines,
/// blending, root motion, target matching, animation events and state behaviours. Evaluated each
/// frame at the animation step, or by hand with Update.
class Animator : public ToggleableComponent {
 public:
  Animator();
  ~Animator() override;

  /// Hash of a parameter or state name, for the by-hash overloads.
  static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

  // Controller -------------------------------------------------------------
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  /// Sets the controller (null stops animating); parameters and states start from their defaults.
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

  // Parameters -------------------------------------------------------------
  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  /// Moves the parameter towards `value` with a critically damped spring of `dampTime` seconds.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void SetFloat(int hash, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  float GetFloat(int hash) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int hash, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int hash) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int hash) const;
  /// Sets a trigger; it stays set until a transition uses it or it is reset.
  void SetTrigger(std::string_view name);
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int hash);
  int parameterCount() const;

  // States -----------------------------------------------------------------
  /// Switches a layer (-1: the first layer that has the state) to a state at once.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  /// Blends to a state over a fraction of the current state's length.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1, float normalizedTimeOffset = 0);
  /// Blends to a state over `seconds`.
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float normalizedTimeOffset = 0);
  int layerCount() const;
  /// Layer index by name, -1 if none.
  int GetLayerIndex(std::string_view layerName) const;
  std::string GetLayerName(int layer) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The state being blended in; a default info when the layer is not in a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
  std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Playback ---------------------------------------------------------------
  /// Multiplies every state's playback rate and transition time.
  float speed() const { return speed_; }
  void SetSpeed(float value) { speed_ = value; }
  /// Whether root motion moves this object (unless a behaviour here handles OnAnimatorMove).
  bool applyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool value) { applyRootMotion_ = value; }
  /// Whether disabling keeps the parameters and states instead of starting over on enable.
  bool keepAnimatorStateOnDisable() const { return keepStateOnDisable_; }
  void SetKeepAnimatorStateOnDisable(bool value) { keepStateOnDisable_ = value; }
  /// World-space root travel of the last evaluation.
  Vector3 deltaPosition() const { return deltaPosition_; }
  /// Root turn of the last evaluation, applied as rotation * deltaRotation.
  Quaternion deltaRotation() const { return deltaRotation_; }
  /// Where root motion puts the object after the last evaluation.
  Vector3 rootPosition() const { return rootPosition_; }
  Quaternion rootRotation() const { return rootRotation_; }
  /// Moves the object by this evaluation's deltaPosition and deltaRotation, as the animator does itself
  /// when no behaviour takes over; for OnAnimatorMove handlers that want the clip's motion after all.
  /// Works whether or not applyRootMotion is set; a rigid body on the object follows the move. Each
  /// evaluation's motion is applied at most once: false when there is none left to apply.
  bool ApplyBuiltinRootMotion();
  /// World position of the hips (the object's position without a humanoid skeleton).
  Vector3 bodyPosition() const;
  /// Whether a humanoid skeleton (at least the hips) was found under the object.
  bool isHuman() const;
  /// The transform of a humanoid bone, found by name under the object; null when missing.
  Transform* GetBoneTransform(HumanoidBone bone) const;

  // Target matching --------------------------------------------------------
  /// Moves the object so `target` reaches the given pose when the base layer's current state reaches
  /// `targetNormalizedTime`, spreading the correction from `startNormalizedTime`.
  void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget target, const MatchTargetWeightMask& weightMask,
                   float startNormalizedTime, float targetNormalizedTime = 1);
  bool isMatchingTarget() const { return match_.active; }
  /// Stops matching; with `completeMatch` the target is reached now.
  void InterruptMatchTarget(bool completeMatch = true);

  // Evaluation -------------------------------------------------------------
  /// Finds the bones again (restoring their bind pose first) and starts the states over.
  void Rebind();
  /// Advances and applies the animation by `deltaTime` seconds (times speed).
  void Update(float deltaTime);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Stored fields, for content (see anim_registry.h).
  static void Reflect(TypeBuilder<Animator>& t);

 private:
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // SetFloat damping
  };
  struct StatePlay {
    int state = -1;
    float time = 0;      // normalised, unbounded
    float previous = 0;  // before the last advance
    bool fresh = true;   // events at the very start still fire
  };
  struct LayerRun {
    StatePlay current, next;
    bool inTransition = false;
    float elapsed = 0, duration = 0;
    float weight = 1;
    bool entered = false;
    /// Per state: the behaviour instances.
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;
  };
  struct BoundBone {
    Ref<Transform> transform;
    std::string path;
    BonePose bind;
  };
  struct Pose;
  struct PoseScratch;
  struct PendingEvent {
    std::shared_ptr<AnimationClip> clip;
    size_t index;
  };
  struct MatchState {
    bool active = false;
    Vector3 position;
    Quaternion rotation;
    AvatarTarget target = AvatarTarget::Root;
    MatchTargetWeightMask mask;
    float start = 0, end = 1, last = 0;
    int stateHash = 0;
  };

  void ResetParameters();
  void ResetRuntime();
  void EnsureBound();
  void ResolveHuman() const;
  void BindClip(const AnimationClip* clip);
  int ParamIndex(std::string_view name, AnimatorControllerParameterType type) const;
  int ParamIndex(int hash, AnimatorControllerParameterType type) const;
  void WarnOnce(const std::string& what) const;
  float StateLength(int layer, int state) const;
  float StateRate(int layer, int state) const;
  AnimatorStateInfo InfoOf(int layer, const StatePlay& play) const;
  std::vector<AnimatorClipInfo> ClipsOf(int layer, int state) const;
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool FindState(std::string_view name, int& layer, int& state) const;
  // State behaviour calls; false when the animator went away during them.
  using BehaviourCallback = void (StateBehaviour::*)(Animator*, const AnimatorStateInfo&, int);
  // Calls one callback of the state's behaviours; false when a callback replaced the state or the animator.
  bool Notify(int layer, const StatePlay& play, BehaviourCallback callback);
  bool Enter(int layer, const StatePlay& play);
  bool Exit(int layer, const StatePlay& play);
  bool StartTransition(int layer, int to, float seconds, float offset);
  bool StepLayer(int layer, float dt);
  void EvaluateState(int layer, const StatePlay& play, float normalizedTime, Pose& out) const;
  void EvaluateClip(const AnimationClip& clip, float clipTime, Pose& out) const;
  void RootMotionOf(int layer, const StatePlay& play, Vector3& travel, float& yaw) const;
  void CollectEvents(int layer, const StatePlay& play, std::vector<PendingEvent>& out) const;
  void ApplyPoses();
  bool ApplyRootMotion(Vector3 localTravel, float yaw);
  void UpdateMatch();
  Transform* MatchPart(AvatarTarget target) const;
  bool FireEvent(const AnimationClip& clip, const AnimationEvent& e);

  std::shared_ptr<AnimatorController> controller_;
  /// The controller as stored: loaded by path on Awake, or holding controller_ so copies share it.
  AssetRef<AnimatorController> controllerAsset_;
  float speed_ = 1;
  bool applyRootMotion_ = false;
  bool keepStateOnDisable_ = false;

  std::vector<ParamValue> params_;
  std::vector<LayerRun> layers_;
  std::vector<BoundBone> bones_;
  bool bound_ = false;
  bool resetOnEnable_ = false;
  /// Bone index per curve, per clip.
  std::vector<std::pair<const AnimationClip*, std::vector<int>>> clipBones_;
  /// Per layer: whether each bone may be moved by it.
  std::vector<std::vector<bool>> layerMask_;
  mutable std::vector<Ref<Transform>> humanBones_;
  mutable bool humanResolved_ = false;
  /// Bumped whenever the runtime is rebuilt, so a step interrupted by a callback stops.
  int epoch_ = 0;

  Vector3 deltaPosition_;
  Quaternion deltaRotation_;
  /// Whether the last evaluation's root motion is still to be applied.
  bool rootMotionPending_ = false;
  Vector3 rootPosition_;
  Quaternion rootRotation_;
  MatchState match_;
  mutable std::set<std::string> warned_;
  /// Poses an evaluation works in, kept so a frame allocates none.
  mutable std::unique_ptr<PoseScratch> scratch_;
};

}  // namespace engine
