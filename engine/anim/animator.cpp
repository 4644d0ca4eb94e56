/*
 * Plays an AnimatorController on an object's hierarchy: each layer runs a state machine whose
 * clips are blended into bone poses and written to the transforms. Update keeps a fixed order:
 * step the layers, apply poses, root motion, target matching, clip events, then state behaviours.
 * Indexes tie the data together: params_ and layers_ follow the controller's order, while
 * clipBones_ and layerMask_ refer to positions in bones_. Callbacks may destroy the animator or
 * reset it, so code that calls out holds a Ref to itself and compares epoch_, and a false result
 * tells the caller to stop at once.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_registry.h"
#include "engine/anim/animator_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using PT = AnimatorControllerParameterType;

namespace {

// One bit per channel, so the masks of several clips and layers merge with |= and ApplyPoses can
// write just the channels that were keyed.
enum : uint8_t { kKeyPosition = 1, kKeyRotation = 2, kKeyScale = 4 };

std::string_view TypeName(PT t) {
  switch (t) {
    case PT::Float: return "Float";
    case PT::Int: return "Int";
    case PT::Bool: return "Bool";
    case PT::Trigger: return "Trigger";
  }
  return "?";
}

// Apart from the Bool and Trigger pair the types must match exactly; SetInteger on a Float
// parameter, for instance, is refused with a warning and not converted.
bool Compatible(PT declared, PT asked) {
  if (declared == asked) return true;
  // Bools and triggers read and write the same flag.
  return (declared == PT::Bool || declared == PT::Trigger) && (asked == PT::Bool || asked == PT::Trigger);
}

// An entry covers its own bone and everything below it. "Humanoid/Spine" covers
// "Humanoid/Spine/Chest" but not "Humanoid/SpineTip", because the character after the prefix must
// be a slash. An empty mask covers all bones.
bool Covers(const std::vector<std::string>& mask, const std::string& path) {
  if (mask.empty()) return true;
  for (const std::string& m : mask)
    if (path == m || (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/')) return true;
  return false;
}

}  // namespace

/// Local poses of the bound bones and which channels something keyed.
struct Animator::Pose {
  // Both lists run parallel to bones_.
  std::vector<BonePose> bones;
  std::vector<uint8_t> keyed;

  // Starting from the bind pose gives unkeyed channels a defined value to blend with.
  void Reset(const std::vector<BoundBone>& bound) {
    bones.resize(bound.size());
    keyed.assign(bound.size(), 0);
    for (size_t i = 0; i < bound.size(); ++i) bones[i] = bound[i].bind;
  }
  /// Moves towards `other` by t; unkeyed channels hold the bind pose on both sides.
  void BlendTowards(const Pose& other, float t) {
    for (size_t i = 0; i < bones.size(); ++i) {
      // A bone the other pose does not key keeps its value here instead of sliding back to the
      // bind pose. A bone that only the other pose keys moves away from the bind pose as t grows.
      if (!other.keyed[i]) continue;
      bones[i].position = Vector3::LerpUnclamped(bones[i].position, other.bones[i].position, t);
      bones[i].rotation = Quaternion::Slerp(bones[i].rotation, other.bones[i].rotation, t);
      bones[i].scale = Vector3::LerpUnclamped(bones[i].scale, other.bones[i].scale, t);
      keyed[i] |= other.keyed[i];
    }
  }
};

/// The working poses of one evaluation.
struct Animator::PoseScratch {
  // EvaluateState uses `child` for the clips of a blend tree, so `child` must not also be passed
  // to it as the output pose, or the tree would overwrite its own running sum.
  Pose result, layer, incoming, reference, child;
};

// Accepts the bare state name as well as the full path, since both hashes are stored.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = AnimatorStringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

// Constructor and destructor are defined here, below PoseScratch, because the unique_ptr to it
// needs the complete type to delete it.
Animator::Animator() = default;
Animator::~Animator() = default;

// Controller -----------------------------------------------------------------

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  controllerAsset_ = AssetRef<AnimatorController>(controller_, {});
  // Bones are bound again in the next Update. An Update already running, when a callback swaps the
  // controller, is ended by the epoch that ResetRuntime raises.
  bound_ = false;
  ResetParameters();
  ResetRuntime();
}

// Refills params_ in the order of the controller's parameters. Conditions, blend trees and speed
// parameters index it directly, so the two lists must stay parallel.
void Animator::ResetParameters() {
  params_.clear();
  if (!controller_) return;
  for (const auto& p : controller_->parameters) {
    ParamValue v;
    v.f = p.type == PT::Int ? static_cast<float>(p.defaultInt) : p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    params_.push_back(v);
  }
}

void Animator::ResetRuntime() {
  // Tells any Update or Notify still on the stack that the layers it was working on are gone.
  ++epoch_;
  layers_.clear();
  match_ = {};
  deltaPosition_ = Vector3::zero;
  deltaRotation_ = Quaternion::identity;
  rootMotionPending_ = false;
  if (!controller_) return;
  for (const auto& def : controller_->layers) {
    LayerRun run;
    run.weight = def.defaultWeight;
    run.current.state = def.defaultState;
    // One slot for each state, even for those without behaviours, so that Notify can index by
    // state number. The instances are created for this animator and hold no place for an unknown
    // name, which is only warned about.
    run.behaviours.resize(def.states.size());
    for (size_t s = 0; s < def.states.size(); ++s) {
      for (const std::string& name : def.states[s].behaviours) {
        if (auto b = StateBehaviours::Create(name)) {
          run.behaviours[s].push_back(std::move(b));
        } else {
          WarnOnce(fmt::format("Animator on {}: state '{}' lists unknown state behaviour '{}'", this->name(),
                               def.states[s].name, name));
        }
      }
    }
    layers_.push_back(std::move(run));
  }
}

// Maps each curve of a clip to an index in bones_, adding bones as they first appear. Clips that
// move the same bone share its entry, so their poses can be blended index by index.
void Animator::BindClip(const AnimationClip* clip) {
  if (!clip) return;
  // A clip used by several states is bound once.
  for (const auto& [c, _] : clipBones_)
    if (c == clip) return;
  std::vector<int> indices;
  for (const BoneCurve& curve : clip->curves) {
    int found = -1;
    for (size_t i = 0; i < bones_.size(); ++i)
      if (bones_[i].path == curve.path) found = static_cast<int>(i);
    if (found < 0) {
      // The transform's local pose at this moment becomes the bone's bind pose, the value used
      // wherever a channel has no keys.
      if (Transform* t = transform()->Find(curve.path)) {
        found = static_cast<int>(bones_.size());
        bones_.push_back({t, curve.path, {t->localPosition(), t->localRotation(), t->localScale()}});
      }
    }
    // A curve whose transform was not found stores -1, which keeps the list parallel to
    // clip->curves; EvaluateClip skips it.
    indices.push_back(found);
  }
  clipBones_.emplace_back(clip, std::move(indices));
}

// Does its work once after a controller change or Rebind, then returns early on later updates.
void Animator::EnsureBound() {
  if (bound_ || !controller_) return;
  bound_ = true;
  bones_.clear();
  clipBones_.clear();
  for (const auto& clip : controller_->animationClips()) BindClip(clip.get());
  // Built after all the clips, because each mask needs one flag for every bone the clips brought
  // in.
  layerMask_.clear();
  for (const auto& def : controller_->layers) {
    std::vector<bool> allowed(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) allowed[i] = Covers(def.mask, bones_[i].path);
    layerMask_.push_back(std::move(allowed));
  }
}

// Finds humanoid bones by object name and caches them, although the method is const. When several
// objects share a name, the first one met in the depth-first walk is kept.
void Animator::ResolveHuman() const {
  if (humanResolved_) return;
  humanResolved_ = true;
  humanBones_.assign(static_cast<size_t>(HumanoidBone::LastBone), {});
  transform()->VisitDepthFirst([&](Transform* t) {
    for (int b = 0; b < static_cast<int>(HumanoidBone::LastBone); ++b)
      if (!humanBones_[b].Get() && t->gameObject()->name() == HumanBoneName(static_cast<HumanoidBone>(b)))
        humanBones_[b] = t;
  });
}

// The bind pose has to be put back before the lists are cleared: EnsureBound reads it from the
// transforms again and would otherwise take the animated pose for it. State machines restart from
// their default states, while parameters keep their values.
void Animator::Rebind() {
  for (BoundBone& b : bones_)
    if (Transform* t = b.transform.Get()) {
      t->SetLocalPositionAndRotation(b.bind.position, b.bind.rotation);
      t->SetLocalScale(b.bind.scale);
    }
  bones_.clear();
  clipBones_.clear();
  bound_ = false;
  humanResolved_ = false;
  ResetRuntime();
  EnsureBound();
}

void Animator::Awake() {
  // Has to come before the asset is resolved below, since loading a controller needs the loaders
  // registered here.
  RegisterAnimTypes();
  // A controller that was set from code before Awake takes precedence over the asset.
  if (!controller_ && !controllerAsset_.empty()) {
    controller_ = controllerAsset_.Get();
    bound_ = false;
    ResetParameters();
    ResetRuntime();
  }
}

void Animator::OnEnable() {
  // Carries out the reset that OnDisable asked for, so parameters and states start from their
  // defaults before the system updates this animator again.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    ResetParameters();
    ResetRuntime();
  }
  if (World* w = World::CurrentOrNull()) w->Module<detail::AnimatorSystem>().Add(this);
}

void Animator::OnDisable() {
  if (World* w = World::CurrentOrNull())
    if (auto* s = w->FindModule<detail::AnimatorSystem>()) s->Remove(this);
  // Only marks the reset. Until the next enable, the last state and parameters can still be read.
  if (!keepStateOnDisable_) resetOnEnable_ = true;
}

// Parameters -----------------------------------------------------------------

void Animator::WarnOnce(const std::string& what) const {
  // insert reports true just for a text that is new to this animator, so a wrong name used on each
  // frame gives one log line.
  if (warned_.insert(what).second) Log::Warning(what);
}

// Returns the index shared by controller_->parameters and params_, or -1 after a warning when the
// controller, the name or the type does not fit. Setters then do nothing, and getters return 0 or
// false.
int Animator::ParamIndex(std::string_view paramName, PT type) const {
  if (!controller_) {
    WarnOnce(fmt::format("Animator on {} has no controller (parameter '{}')", name(), paramName));
    return -1;
  }
  const int i = controller_->FindParameter(std::string(paramName));
  if (i < 0) {
    WarnOnce(fmt::format("Animator on {}: parameter '{}' does not exist", name(), paramName));
    return -1;
  }
  if (!Compatible(controller_->parameters[i].type, type)) {
    WarnOnce(fmt::format("Animator on {}: parameter '{}' is of type {}, not {}", name(), paramName,
                         TypeName(controller_->parameters[i].type), TypeName(type)));
    return -1;
  }
  return i;
}

// Looks up the name behind the hash and goes on through the overload above, so both kinds of key
// get the same type check and warnings.
int Animator::ParamIndex(int hash, PT type) const {
  if (controller_)
    for (size_t i = 0; i < controller_->parameters.size(); ++i)
      if (controller_->parameters[i].nameHash == hash) return ParamIndex(controller_->parameters[i].name, type);
  WarnOnce(fmt::format("Animator on {}: parameter hash {} does not exist", name(), hash));
  return -1;
}

// One set of bodies for both key types, names and hashes; KEY selects the ParamIndex overload. The
// damped SetFloat stores its velocity with the parameter, so the smoothing continues from call to
// call, and a dampTime of 0 or less jumps to the value and clears the velocity. A trigger stays
// set until a transition uses it up or ResetTrigger clears it.
#define ANIMATOR_SETTERS(KEY)                                                             \
  void Animator::SetFloat(KEY key, float value) {                                         \
    if (int i = ParamIndex(key, PT::Float); i >= 0) params_[i].f = value;                 \
  }                                                                                       \
  void Animator::SetFloat(KEY key, float value, float dampTime, float deltaTime) {        \
    int i = ParamIndex(key, PT::Float);                                                   \
    if (i < 0) return;                                                                    \
    ParamValue& p = params_[i];                                                           \
    if (dampTime <= 0) {                                                                  \
      p.f = value;                                                                        \
      p.velocity = 0;                                                                     \
    } else {                                                                              \
      p.f = MathF::SmoothDamp(p.f, value, p.velocity, dampTime, MathF::Infinity, deltaTime); \
    }                                                                                     \
  }                                                                                       \
  float Animator::GetFloat(KEY key) const {                                               \
    int i = ParamIndex(key, PT::Float);                                                   \
    return i >= 0 ? params_[i].f : 0.0f;                                                  \
  }                                                                                       \
  void Animator::SetInteger(KEY key, int value) {                                         \
    if (int i = ParamIndex(key, PT::Int); i >= 0) params_[i].i = value;                   \
  }                                                                                       \
  int Animator::GetInteger(KEY key) const {                                               \
    int i = ParamIndex(key, PT::Int);                                                     \
    return i >= 0 ? params_[i].i : 0;                                                     \
  }                                                                                       \
  void Animator::SetBool(KEY key, bool value) {                                           \
    if (int i = ParamIndex(key, PT::Bool); i >= 0) params_[i].b = value;                  \
  }                                                                                       \
  bool Animator::GetBool(KEY key) const {                                                 \
    int i = ParamIndex(key, PT::Bool);                                                    \
    return i >= 0 && params_[i].b;                                                        \
  }                                                                                       \
  void Animator::SetTrigger(KEY key) {                                                    \
    if (int i = ParamIndex(key, PT::Trigger); i >= 0) params_[i].b = true;                \
  }                                                                                       \
  void Animator::ResetTrigger(KEY key) {                                                  \
    if (int i = ParamIndex(key, PT::Trigger); i >= 0) params_[i].b = false;               \
  }

ANIMATOR_SETTERS(std::string_view)
ANIMATOR_SETTERS(int)
#undef ANIMATOR_SETTERS

int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters.size()) : 0; }

// States ---------------------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

int Animator::GetLayerIndex(std::string_view layerName) const {
  if (controller_)
    for (size_t i = 0; i < controller_->layers.size(); ++i)
      if (controller_->layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

std::string Animator::GetLayerName(int layer) const {
  // Without a controller layers_ is empty, so the range check also protects the access to
  // controller_.
  return layer >= 0 && layer < layerCount() ? controller_->layers[layer].name : std::string();
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= layerCount()) {
    WarnOnce(fmt::format("Animator on {}: no layer {}", name(), layer));
    return;
  }
  // A layer at weight 0 still steps its states and notifies its behaviours, but writes no pose.
  // Its clip events are skipped too, unless it is layer 0.
  layers_[layer].weight = MathF::Clamp01(weight);
}

// Length in seconds at speed 1. For a blend tree it is the weighted sum of the children's lengths,
// each divided by its time scale: clips of 1 and 2 seconds at weight 0.5 each give 1.5. It
// therefore changes with the blend parameters. The floor of 1e-4 keeps a zero time scale from
// dividing by zero.
float Animator::StateLength(int layer, int state) const {
  const AnimatorState& s = controller_->layers[layer].states[state];
  float len = 0;
  if (s.blendTree) {
    const BlendTree& tree = *s.blendTree;
    const float x = tree.parameterX >= 0 ? params_[tree.parameterX].f : 0;
    const float y = tree.parameterY >= 0 ? params_[tree.parameterY].f : 0;
    const std::vector<float> w = tree.Weights(x, y);
    for (size_t i = 0; i < w.size(); ++i)
      if (tree.children[i].clip) len += w[i] * tree.children[i].clip->length / std::max(tree.children[i].timeScale, 1e-4f);
  } else if (s.clip) {
    len = s.clip->length;
  }
  return len > 1e-6f ? len : 1.0f;  // an empty state lasts a second
}

// Rate in normalized time per second: a 2 second state at normal speed advances 0.5 a second.
// StateLength does not return zero, so the division holds for empty states too, and a negative
// speed plays backwards.
float Animator::StateRate(int layer, int state) const {
  const AnimatorState& s = controller_->layers[layer].states[state];
  const float multiplier = s.speedParameter >= 0 ? params_[s.speedParameter].f : 1.0f;
  return speed_ * s.speed * multiplier / StateLength(layer, state);
}

AnimatorStateInfo Animator::InfoOf(int layer, const StatePlay& play) const {
  AnimatorStateInfo info;
  // A layer without a state reports default info.
  if (play.state < 0) return info;
  const AnimatorState& s = controller_->layers[layer].states[play.state];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.nameHash;
  info.tagHash = s.tagHash;
  // Not wrapped: 2.25 means a quarter of the way through the third pass.
  info.normalizedTime = play.time;
  info.length = StateLength(layer, play.state);
  info.speed = s.speed;
  info.speedMultiplier = s.speedParameter >= 0 ? params_[s.speedParameter].f : 1.0f;
  if (s.clip) info.loop = s.clip->isLooping();
  // A blend tree has no loop flag of its own, so its first child answers for it.
  if (s.blendTree && !s.blendTree->children.empty() && s.blendTree->children[0].clip)
    info.loop = s.blendTree->children[0].clip->isLooping();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return InfoOf(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
  return InfoOf(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

// Lists the clips a state plays right now with their weights. Children at weight 0 or without a
// clip are dropped, so pose, root motion and event code see only clips that contribute.
std::vector<AnimatorClipInfo> Animator::ClipsOf(int layer, int state) const {
  std::vector<AnimatorClipInfo> out;
  if (state < 0) return out;
  const AnimatorState& s = controller_->layers[layer].states[state];
  if (s.blendTree) {
    const BlendTree& tree = *s.blendTree;
    const float x = tree.parameterX >= 0 ? params_[tree.parameterX].f : 0;
    const float y = tree.parameterY >= 0 ? params_[tree.parameterY].f : 0;
    const std::vector<float> w = tree.Weights(x, y);
    for (size_t i = 0; i < w.size(); ++i)
      if (w[i] > 0 && tree.children[i].clip) out.push_back({tree.children[i].clip, w[i]});
  } else if (s.clip) {
    out.push_back({s.clip, 1.0f});
  }
  return out;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return ClipsOf(layer, layers_[layer].current.state);
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
  return ClipsOf(layer, layers_[layer].next.state);
}

// `layer` is both input and output: a negative value searches all layers from the first, and on
// success it holds the layer that matched. When nothing is found, neither output is changed.
bool Animator::FindState(std::string_view stateName, int& layer, int& state) const {
  if (!controller_) {
    WarnOnce(fmt::format("Animator on {} has no controller (state '{}')", name(), stateName));
    return false;
  }
  std::string shortName(stateName);
  std::string layerName;
  const int first = layer < 0 ? 0 : layer, last = layer < 0 ? layerCount() - 1 : layer;
  // The first pass takes the whole text as a state name, so a name that itself contains a dot is
  // found. The second splits at the last dot: "Base.Walk" becomes state "Walk" in the layer named
  // "Base".
  for (int pass = 0; pass < 2; ++pass) {
    for (int l = first; l <= last && l < layerCount(); ++l) {
      if (!layerName.empty() && controller_->layers[l].name != layerName) continue;
      const int s = controller_->layers[l].FindState(shortName);
      if (s >= 0) {
        layer = l;
        state = s;
        return true;
      }
    }
    // "Layer.State" names a state by its full path.
    const size_t dot = stateName.rfind('.');
    if (dot == std::string_view::npos) break;
    layerName = std::string(stateName.substr(0, dot));
    shortName = std::string(stateName.substr(dot + 1));
  }
  WarnOnce(fmt::format("Animator on {}: state '{}' could not be found", name(), stateName));
  return false;
}

bool Animator::Notify(int layer, const StatePlay& play, BehaviourCallback callback) {
  // A callback may destroy this animator or reset its layers, so both are checked after each call.
  // On false the caller has to return without touching layers_.
  Ref<Animator> self(this);
  const int epoch = epoch_;
  // Taken once before the first callback, so the behaviours of a state all receive the same
  // values.
  const AnimatorStateInfo info = InfoOf(layer, play);
  const size_t count = layers_[layer].behaviours[play.state].size();
  for (size_t i = 0; i < count; ++i) {
    (layers_[layer].behaviours[play.state][i].get()->*callback)(this, info, layer);
    if (!self || epoch_ != epoch) return false;
  }
  return true;
}

bool Animator::Enter(int layer, const StatePlay& play) { return Notify(layer, play, &StateBehaviour::OnStateEnter); }

bool Animator::Exit(int layer, const StatePlay& play) { return Notify(layer, play, &StateBehaviour::OnStateExit); }

// Switches at once, without a blend. A second state that was blending in is dropped and gets its
// exit as well.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int state = -1;
  if (!FindState(stateName, layer, state)) return;
  LayerRun& run = layers_[layer];
  const bool entered = run.entered;
  // Copied because the exits below still need the old states, while the layer already holds the
  // new one when the callbacks run.
  const StatePlay old = run.current, oldNext = run.next;
  const bool wasBlending = run.inTransition;
  // Equal current and previous times mean no root travel from the jump itself. The fresh flag lets
  // an event lying exactly on the start time fire.
  run.current = {state, normalizedTime, normalizedTime, true};
  run.next = {};
  run.inTransition = false;
  run.entered = true;
  // A state that was not entered yet gets no exit, which keeps enter and exit calls paired.
  if (entered && !Exit(layer, old)) return;
  if (wasBlending && !Exit(layer, oldNext)) return;
  Enter(layer, layers_[layer].current);
}

// Starts a blend to state `to`, or switches directly when `seconds` is 0 or less. `offset` is the
// normalized time at which the new state begins. False means a callback ended or reset the
// animator.
bool Animator::StartTransition(int layer, int to, float seconds, float offset) {
  LayerRun* run = &layers_[layer];
  // CrossFade may come before the first Update; the state being left then gets its enter call
  // first, so that its exit has a counterpart.
  if (!run->entered) {
    run->entered = true;
    if (!Enter(layer, run->current)) return false;
    run = &layers_[layer];
  }
  if (run->inTransition) {
    // Interrupted: keep whichever side shows most.
    const bool nextWins = run->duration <= 0 || run->elapsed >= 0.5f * run->duration;
    // With a duration of 0.4, an interruption at 0.1 keeps the current state and drops the
    // incoming one; from 0.2 on, the incoming state becomes the current one. The dropped state
    // gets its exit.
    const StatePlay dropped = nextWins ? run->current : run->next;
    if (nextWins) run->current = run->next;
    run->next = {};
    run->inTransition = false;
    if (!Exit(layer, dropped)) return false;
    run = &layers_[layer];
  }
  const StatePlay incoming{to, offset, offset, true};
  if (seconds <= 0) {
    const StatePlay old = run->current;
    run->current = incoming;
    if (!Exit(layer, old)) return false;
    return Enter(layer, layers_[layer].current);
  }
  run->next = incoming;
  run->inTransition = true;
  run->elapsed = 0;
  run->duration = seconds;
  // Only the incoming state is notified here. The outgoing one still plays and gets its exit in
  // StepLayer once the blend is over.
  return Enter(layer, run->next);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
  int state = -1;
  if (!FindState(stateName, layer, state)) return;
  // The duration is a share of the current state's length: 0.25 on a 2 second state is a blend of
  // 0.5 seconds.
  const float seconds = normalizedTransitionDuration * StateLength(layer, layers_[layer].current.state);
  StartTransition(layer, state, seconds, normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTimeOffset) {
  int state = -1;
  if (!FindState(stateName, layer, state)) return;
  // Only the duration is in seconds here; the offset remains a share of the new state's length.
  StartTransition(layer, state, seconds, normalizedTimeOffset);
}

// The conditions must all hold, so a transition without any is ready at once, or as soon as its
// exit time allows.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  using CM = AnimatorConditionMode;
  for (const AnimatorCondition& c : t.conditions) {
    const ParamValue& p = params_[c.parameter];
    bool ok = false;
    switch (controller_->parameters[c.parameter].type) {
      case PT::Bool:
      case PT::Trigger:
        // For flags only IfNot asks for false; the other modes test for true.
        ok = c.mode == CM::IfNot ? !p.b : p.b;
        break;
      case PT::Int: {
        // Thresholds are stored as floats, so they are rounded to the nearest integer; 2.9999
        // compares as 3 and is not cut to 2.
        const int thr = static_cast<int>(std::lround(c.threshold));
        switch (c.mode) {
          case CM::If: ok = p.i != 0; break;
          case CM::IfNot: ok = p.i == 0; break;
          case CM::Greater: ok = p.i > thr; break;
          case CM::Less: ok = p.i < thr; break;
          case CM::Equals: ok = p.i == thr; break;
          case CM::NotEqual: ok = p.i != thr; break;
        }
        break;
      }
      case PT::Float:
        switch (c.mode) {
          case CM::If: ok = p.f != 0; break;
          case CM::IfNot: ok = p.f == 0; break;
          case CM::Greater: ok = p.f > c.threshold; break;
          case CM::Less: ok = p.f < c.threshold; break;
          case CM::Equals: ok = p.f == c.threshold; break;
          case CM::NotEqual: ok = p.f != c.threshold; break;
        }
        break;
    }
    if (!ok) return false;
  }
  return true;
}

namespace {

// Whether the playhead passed the exit time in this step: on every loop below 1, once at or after it otherwise.
bool PassedExitTime(float previous, float now, float exitTime) {
  // With exit time 0.75, a step from 1.7 to 1.8 passes because the floors go from 0 to 1, while
  // the next step from 1.8 to 1.9 does not. The other conditions must hold in the crossing step,
  // or the transition waits for the next loop.
  if (now < exitTime) return false;
  // From 1 upwards the test stays true on later steps too, so a condition met later can still
  // start the transition.
  if (exitTime >= 1) return true;
  return std::floor(now - exitTime) > std::floor(previous - exitTime);
}

}  // namespace

// Advances one layer by dt: enters the first state if needed, moves the playheads, finishes a
// blend that has run out, then starts at most one transition. Returns false when a callback ended
// or reset the animator.
bool Animator::StepLayer(int layer, float dt) {
  if (!layers_[layer].entered) {
    layers_[layer].entered = true;
    if (!Enter(layer, layers_[layer].current)) return false;
  }
  LayerRun* run = &layers_[layer];
  run->current.previous = run->current.time;
  run->current.time += dt * StateRate(layer, run->current.state);
  if (run->inTransition) {
    run->next.previous = run->next.time;
    run->next.time += dt * StateRate(layer, run->next.state);
    // Blend time follows the animator's speed but not the state's. The absolute value lets a blend
    // finish during backward play, and at speed 0 the blend stands still.
    run->elapsed += dt * std::abs(speed_);
    if (run->elapsed >= run->duration) {
      // The layer is updated before the exit call, so the callback sees the blend as finished. The
      // new current state keeps the time it reached while blending in.
      const StatePlay old = run->current;
      run->current = run->next;
      run->next = {};
      run->inTransition = false;
      if (!Exit(layer, old)) return false;
      run = &layers_[layer];
    }
  }

  const AnimatorControllerLayer& def = controller_->layers[layer];
  auto fire = [&](const AnimatorStateTransition& t) {
    // Triggers are used up only by a transition that fires, and before StartTransition, so that a
    // trigger set again inside an enter or exit callback survives.
    for (const AnimatorCondition& c : t.conditions)
      if (controller_->parameters[c.parameter].type == PT::Trigger) params_[c.parameter].b = false;
    const float seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(layer, run->current.state);
    return StartTransition(layer, t.to, seconds, t.offset);
  };
  // Transitions with a negative `from` apply to any state. They are tried first, even during a
  // blend, which they can interrupt. Within the list, the first one whose conditions hold wins.
  for (const AnimatorStateTransition& t : def.transitions) {
    if (t.from >= 0) continue;
    // During a blend the incoming state counts as the one showing. Without this, a condition that
    // stays true would restart its target state on each step.
    const int showing = run->inTransition ? run->next.state : run->current.state;
    if (!t.canTransitionToSelf && showing == t.to) continue;
    if (ConditionsHold(t)) return fire(t);
  }
  // Transitions leaving a particular state have to wait until the blend is over.
  if (run->inTransition) return true;
  for (const AnimatorStateTransition& t : def.transitions) {
    if (t.from != run->current.state) continue;
    if (t.hasExitTime && !PassedExitTime(run->current.previous, run->current.time, t.exitTime)) continue;
    if (ConditionsHold(t)) return fire(t);
  }
  return true;
}

// Evaluation -----------------------------------------------------------------

void Animator::EvaluateClip(const AnimationClip& clip, float clipTime, Pose& out) const {
  // Clips are found by address, so the clip must be one that BindClip has seen; for another the
  // pose is left as it is.
  const std::vector<int>* indices = nullptr;
  for (const auto& [c, idx] : clipBones_)
    if (c == &clip) indices = &idx;
  if (!indices) return;
  for (size_t i = 0; i < clip.curves.size(); ++i) {
    const int b = (*indices)[i];
    if (b < 0) continue;
    const BoneCurve& curve = clip.curves[i];
    BonePose pose = AnimationClip::Sample(curve, clipTime, bones_[b].bind);
    if (!clip.rootMotionBone.empty() && curve.path == clip.rootMotionBone) {
      // Travel and turn go to the root; the bone keeps its start.
      if (!curve.position.empty()) {
        // Only x and z are held at their starting values. The height stays in the pose, so a
        // bounce of the hips is still visible while the travel moves the object.
        const Vector3 start = AnimationClip::SampleVector(curve.position, 0, pose.position);
        pose.position.x = start.x;
        pose.position.z = start.z;
      }
      if (!curve.rotation.empty()) {
        const float turned =
            MathF::DeltaAngle(YawOf(AnimationClip::SampleRotation(curve.rotation, 0, pose.rotation)), YawOf(pose.rotation));
        // Turning back about up from the left removes the heading gained and leaves the tilt: a
        // bone that started at 10 degrees and is now at 40 is turned by -30. This happens whether
        // or not applyRootMotion_ is set.
        pose.rotation = Quaternion::AngleAxis(-turned, Vector3::up) * pose.rotation;
      }
    }
    // The whole pose is stored, with bind values in the unkeyed channels; the bits say which
    // channels carry keys.
    out.bones[b] = pose;
    out.keyed[b] |= (curve.position.empty() ? 0 : kKeyPosition) | (curve.rotation.empty() ? 0 : kKeyRotation) |
                    (curve.scale.empty() ? 0 : kKeyScale);
  }
}

// Fills `out` with one state's pose at a normalized time, which each clip scales by its own
// length. The clips of a blend tree thus share the same phase even when their lengths differ.
void Animator::EvaluateState(int layer, const StatePlay& play, float normalizedTime, Pose& out) const {
  out.Reset(bones_);
  const AnimatorState& s = controller_->layers[layer].states[play.state];
  if (s.clip) {
    EvaluateClip(*s.clip, s.clip->WrapTime(normalizedTime * s.clip->length), out);
    return;
  }
  if (!s.blendTree) return;
  if (!scratch_) scratch_ = std::make_unique<PoseScratch>();
  Pose& child = scratch_->child;
  float total = 0;
  for (const AnimatorClipInfo& c : ClipsOf(layer, play.state)) {
    child.Reset(bones_);
    EvaluateClip(*c.clip, c.clip->WrapTime(normalizedTime * c.clip->length), child);
    total += c.weight;
    // A running weighted average. Weights 0.5, 0.3 and 0.2 blend in with 1, 0.375 and 0.2, which
    // leaves the positions with shares of 0.5, 0.3 and 0.2. The first clip replaces the bind pose
    // on the bones it keys, and the weights need not add up to 1.
    out.BlendTowards(child, c.weight / total);
  }
}

// Travel and turn since the previous step, weighted over the state's clips. The times are not
// wrapped, so crossing the loop seam adds up: a 1 second clip moving 2 units evenly, stepped from
// 0.9 to 1.1, gives 2.2 - 1.8 = 0.4.
void Animator::RootMotionOf(int layer, const StatePlay& play, Vector3& travel, float& yaw) const {
  travel = Vector3::zero;
  yaw = 0;
  for (const AnimatorClipInfo& c : ClipsOf(layer, play.state)) {
    const AnimationClip& clip = *c.clip;
    if (clip.rootMotionBone.empty()) continue;
    const float t0 = play.previous * clip.length, t1 = play.time * clip.length;
    travel += (clip.RootPositionAt(t1) - clip.RootPositionAt(t0)) * c.weight;
    yaw += (clip.RootYawAt(t1) - clip.RootYawAt(t0)) * c.weight;
  }
}

void Animator::CollectEvents(int layer, const StatePlay& play, std::vector<PendingEvent>& out) const {
  // A blend fires the events of its heaviest clip only, so footsteps are not doubled.
  std::shared_ptr<AnimationClip> clip;
  float best = -1;
  for (const AnimatorClipInfo& c : ClipsOf(layer, play.state))
    if (c.weight > best) {
      best = c.weight;
      clip = c.clip;
    }
  if (!clip || clip->events.empty() || clip->length <= 0) return;
  const float len = clip->length;
  const float t0 = play.previous * len, t1 = play.time * len;
  // Backward play fires no events, and neither does a step without movement, unless the state has
  // just started.
  if (t1 < t0 || (t1 == t0 && !play.fresh)) return;
  std::vector<std::pair<float, size_t>> hits;
  // The start is excluded and the end included, so an event on the border between two steps fires
  // once. A fresh state includes its start as well, which makes an event at time 0 fire on entry.
  auto passes = [&](float at) { return at <= t1 && (at > t0 || (play.fresh && at >= t0)); };
  for (size_t i = 0; i < clip->events.size(); ++i) {
    const float e = clip->events[i].time;
    if (!clip->isLooping()) {
      if (passes(e)) hits.emplace_back(e, i);
      continue;
    }
    // Walks through the loops the step touched. With length 1, an event at 0.5 and a step from 0.4
    // to 2.6, the hits are 0.5, 1.5 and 2.5, so a long frame does not lose calls.
    for (float k = std::max(0.0f, std::floor((t0 - e) / len)); k * len + e <= t1; k += 1)
      if (passes(k * len + e)) hits.emplace_back(k * len + e, i);
  }
  // Hits were gathered event by event, so they are put in play order across loops; hits at the
  // same time keep the clip's order.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Holds the clip by shared pointer, so it outlives a controller swap made by a receiver.
  for (const auto& h : hits) out.push_back({clip, h.second});
}

// Combines the layers from first to last, starting at the bind pose, and writes the transforms
// once at the end.
void Animator::ApplyPoses() {
  if (!scratch_) scratch_ = std::make_unique<PoseScratch>();
  Pose& result = scratch_->result;
  Pose& layerPose = scratch_->layer;
  Pose& incoming = scratch_->incoming;
  Pose& reference = scratch_->reference;
  result.Reset(bones_);
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRun& run = layers_[l];
    const float weight = run.weight;
    if (weight <= 0) continue;
    // The share of the incoming state, from 0 to 1. A blend without a duration counts as complete.
    const float blend = run.inTransition ? MathF::Clamp01(run.duration > 0 ? run.elapsed / run.duration : 1) : 0;
    EvaluateState(l, run.current, run.current.time, layerPose);
    if (run.inTransition) {
      EvaluateState(l, run.next, run.next.time, incoming);
      layerPose.BlendTowards(incoming, blend);
    }
    const std::vector<bool>& mask = layerMask_[l];
    if (controller_->layers[l].blendingMode == AnimatorLayerBlendingMode::Additive) {
      // Added as the change from the state's first frame.
      EvaluateState(l, run.current, 0, reference);
      if (run.inTransition) {
        EvaluateState(l, run.next, 0, incoming);
        reference.BlendTowards(incoming, blend);
      }
      // Adds only the difference from the reference: a height of 1.2 against 1.0 at weight 0.5
      // raises the bone by 0.1. Rotation uses the local turn from reference to pose, scaled by the
      // weight. Scale keys are not used in additive layers.
      for (size_t i = 0; i < bones_.size(); ++i) {
        if (!layerPose.keyed[i] || !mask[i]) continue;
        BonePose& r = result.bones[i];
        const BonePose& p = layerPose.bones[i];
        const BonePose& ref = reference.bones[i];
        if (layerPose.keyed[i] & kKeyPosition) r.position += (p.position - ref.position) * weight;
        if (layerPose.keyed[i] & kKeyRotation)
          r.rotation = (r.rotation * Quaternion::Slerp(Quaternion::identity, Quaternion::Inverse(ref.rotation) * p.rotation, weight))
                           .normalized();
        result.keyed[i] |= layerPose.keyed[i] & (kKeyPosition | kKeyRotation);
      }
      continue;
    }
    // At weight 1 the layer replaces what lies below, at 0.5 it goes halfway. This is decided for
    // each channel, so a layer with rotation keys alone leaves the position of the lower layers in
    // place.
    for (size_t i = 0; i < bones_.size(); ++i) {
      const uint8_t k = layerPose.keyed[i];
      if (!k || !mask[i]) continue;
      BonePose& r = result.bones[i];
      const BonePose& p = layerPose.bones[i];
      if (k & kKeyPosition) r.position = Vector3::LerpUnclamped(r.position, p.position, weight);
      if (k & kKeyRotation) r.rotation = Quaternion::Slerp(r.rotation, p.rotation, weight);
      if (k & kKeyScale) r.scale = Vector3::LerpUnclamped(r.scale, p.scale, weight);
      result.keyed[i] |= k;
    }
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    const uint8_t k = result.keyed[i];
    // Bones without keys in any contributing layer are not written, which leaves them free for
    // other code to move. A transform that has been destroyed gives null here and is skipped.
    Transform* t = k ? bones_[i].transform.Get() : nullptr;
    if (!t) continue;
    const BonePose& p = result.bones[i];
    if ((k & kKeyPosition) && (k & kKeyRotation)) {
      t->SetLocalPositionAndRotation(p.position, p.rotation);
    } else if (k & kKeyPosition) {
      t->SetLocalPosition(p.position);
    } else if (k & kKeyRotation) {
      t->SetLocalRotation(p.rotation);
    }
    if (k & kKeyScale) t->SetLocalScale(p.scale);
  }
}

bool Animator::ApplyRootMotion(Vector3 localTravel, float yaw) {
  Transform* tr = transform();
  // Clip travel is in the animator's own space, so it is turned into world space with the object's
  // present orientation.
  deltaPosition_ = tr->TransformVector(localTravel);
  deltaRotation_ = Quaternion::AngleAxis(yaw, Vector3::up);
  rootPosition_ = tr->position() + deltaPosition_;
  rootRotation_ = tr->rotation() * deltaRotation_;
  // Lets ApplyBuiltinRootMotion apply this step's movement once at most.
  rootMotionPending_ = localTravel != Vector3::zero || yaw != 0;

  // Handlers are collected as Refs first, because an OnAnimatorMove call may add or destroy
  // components while the loop is running.
  std::vector<Ref<Behaviour>> handlers;
  for (const auto& c : gameObject()->components())
    if (auto* mb = dynamic_cast<Behaviour*>(c.get()); mb && (mb->callbackMask() & kCallAnimatorMove) && mb->isActiveAndEnabled())
      handlers.emplace_back(mb);
  // If any handler exists, moving the object is left to the handlers, whatever applyRootMotion_
  // says.
  if (!handlers.empty()) {
    Ref<Animator> self(this);
    for (const auto& h : handlers) {
      if (Behaviour* mb = h.Get()) mb->OnAnimatorMove();
      if (!self) return false;
    }
    return true;
  }
  if (applyRootMotion_) ApplyBuiltinRootMotion();
  return true;
}

bool Animator::ApplyBuiltinRootMotion() {
  if (!rootMotionPending_) return false;
  // Cleared before moving, so a second call in the same step returns false and does not move the
  // object twice.
  rootMotionPending_ = false;
  // From where the object is now, so a handler may move it before or after.
  Transform* tr = transform();
  tr->SetPositionAndRotation(tr->position() + deltaPosition_, tr->rotation() * deltaRotation_);
  return true;
}

// The body is represented by the hips. A bone the hierarchy does not have gives null, which
// MatchTarget rejects with a warning.
Transform* Animator::MatchPart(AvatarTarget target) const {
  switch (target) {
    case AvatarTarget::Root: return transform();
    case AvatarTarget::Body: return GetBoneTransform(HumanoidBone::Hips);
    case AvatarTarget::LeftFoot: return GetBoneTransform(HumanoidBone::LeftFoot);
    case AvatarTarget::RightFoot: return GetBoneTransform(HumanoidBone::RightFoot);
    case AvatarTarget::LeftHand: return GetBoneTransform(HumanoidBone::LeftHand);
    case AvatarTarget::RightHand: return GetBoneTransform(HumanoidBone::RightHand);
  }
  return nullptr;
}

// Only records the target; UpdateMatch moves the object over the following updates. The match
// belongs to the current state of layer 0, and a new call replaces one that is still running.
void Animator::MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget target,
                           const MatchTargetWeightMask& weightMask, float startNormalizedTime, float targetNormalizedTime) {
  if (layers_.empty()) {
    WarnOnce(fmt::format("Animator on {}: MatchTarget needs a controller", name()));
    return;
  }
  if (!MatchPart(target)) {
    WarnOnce(fmt::format("Animator on {}: MatchTarget has no bone for its body part", name()));
    return;
  }
  const StatePlay& play = layers_[0].current;
  match_.active = true;
  match_.position = matchPosition;
  match_.rotation = matchRotation;
  match_.target = target;
  match_.mask = weightMask;
  match_.start = startNormalizedTime;
  match_.end = targetNormalizedTime;
  // When the call comes after the window has opened, the pull is spread over what is left of it.
  match_.last = std::max(startNormalizedTime, play.time);
  // Remembered so that the match ends once layer 0 has moved on to another state.
  match_.stateHash = controller_->layers[0].states[play.state].fullPathHash;
}

namespace {

// Moves `root` a fraction `alpha` of the way that brings `part` to the target pose.
void PullTowards(Transform* root, Transform* part, Vector3 position, Quaternion rotation, const MatchTargetWeightMask& mask,
                 float alpha) {
  // Rotation comes first because turning the root also swings the part around it. The position
  // error is measured afterwards and so includes that shift.
  if (mask.rotationWeight > 0) {
    // The world-space turn that brings the part to the target; applied to the root, it turns the
    // part by the same amount.
    const Quaternion delta = rotation * Quaternion::Inverse(part->rotation());
    root->SetRotation((Quaternion::Slerp(Quaternion::identity, delta, alpha * mask.rotationWeight) * root->rotation()).normalized());
  }
  const Vector3 error = Vector3::Scale(position - part->position(), mask.positionXYZWeight) * alpha;
  if (error != Vector3::zero) root->SetPosition(root->position() + error);
}

}  // namespace

void Animator::UpdateMatch() {
  if (!match_.active) return;
  const StatePlay& play = layers_[0].current;
  if (controller_->layers[0].states[play.state].fullPathHash != match_.stateHash) {
    match_.active = false;
    return;
  }
  if (play.time < match_.start) return;
  const float span = match_.end - match_.last;
  // The fraction covers the part of the window that is left, not all of it. For a window from 0.2
  // to 0.6 and updates at 0.3, 0.4, 0.5 and 0.6, the pulls are 1/4, 1/3, 1/2 and 1, which closes
  // the gap evenly. The error is measured anew each time, so movement by the animation in between
  // is made up for.
  const float alpha = span > 1e-6f ? MathF::Clamp01((play.time - match_.last) / span) : 1.0f;
  if (Transform* part = MatchPart(match_.target)) PullTowards(transform(), part, match_.position, match_.rotation, match_.mask, alpha);
  match_.last = play.time;
  if (play.time >= match_.end) match_.active = false;
}

// With completeMatch, the remaining distance is covered in one step (fraction 1, still scaled by
// the mask); otherwise the object stays where it is.
void Animator::InterruptMatchTarget(bool completeMatch) {
  if (!match_.active) return;
  match_.active = false;
  if (completeMatch)
    if (Transform* part = MatchPart(match_.target)) PullTowards(transform(), part, match_.position, match_.rotation, match_.mask, 1);
}

// Calls the named method on each component whose registered type has it. Returns false when a
// receiver destroyed the animator.
bool Animator::FireEvent(const AnimationClip& clip, const AnimationEvent& e) {
  Ref<Animator> self(this);
  std::vector<Ref<Component>> receivers;
  // Refs, because a receiver may destroy other components of the object; those come back as null
  // below and are skipped.
  for (const auto& c : gameObject()->components()) receivers.emplace_back(c.get());
  bool received = false;
  for (const auto& ref : receivers) {
    Component* c = ref.Get();
    const TypeInfo* info = c ? TypeRegistry::FindFor(c) : nullptr;
    const MethodInfo* m = info ? info->FindMethod(e.functionName) : nullptr;
    if (!m) continue;
    MethodArg arg;
    // The method's parameter kind picks the field, not the event's argKind. A field the event did
    // not set passes its default, so an event with an int calls a Float method with 0.
    switch (m->argKind()) {
      case ArgKind::None: break;
      case ArgKind::Bool: arg = e.intParameter != 0; break;
      case ArgKind::Int: arg = e.intParameter; break;
      case ArgKind::Float: arg = e.floatParameter; break;
      case ArgKind::String: arg = e.stringParameter; break;
      case ArgKind::Object: arg = static_cast<Object*>(nullptr); break;
      case ArgKind::Vector2: case ArgKind::Record: break;  // animation events carry neither
    }
    received = true;
    info->Invoke(c, e.functionName, arg);
    if (!self) return false;
  }
  if (!received) {
    const std::string what = fmt::format("animation event '{}' of clip '{}' on {} has no receiver", e.functionName, clip.name, name());
    // Shares the set used by WarnOnce, so a looping clip reports its missing receiver once and not
    // on each pass.
    if (warned_.insert(what).second) Log::Error(what);
  }
  return true;
}

void Animator::Update(float deltaTime) {
  if (!controller_ || layers_.empty()) return;
  EnsureBound();
  Ref<Animator> self(this);
  const int epoch = epoch_;
  // Checked after each stage that can run outside code. `self` is tested first, since epoch_ must
  // not be read once the animator is destroyed.
  auto gone = [&] { return !self || epoch_ != epoch; };

  for (int l = 0; l < layerCount(); ++l)
    if (!StepLayer(l, deltaTime) || gone()) return;
  // Comes before root motion and matching, because matching measures where the bones are in this
  // frame.
  ApplyPoses();

  Vector3 travel;
  float yaw = 0;
  const LayerRun& base = layers_[0];
  // Root motion comes from layer 0 alone. During a blend, the movement of both states is mixed
  // with the same fraction as their poses.
  RootMotionOf(0, base.current, travel, yaw);
  if (base.inTransition) {
    Vector3 t2;
    float y2 = 0;
    RootMotionOf(0, base.next, t2, y2);
    const float w = MathF::Clamp01(base.duration > 0 ? base.elapsed / base.duration : 1);
    travel = Vector3::LerpUnclamped(travel, t2, w);
    yaw = MathF::LerpUnclamped(yaw, y2, w);
  }
  if (!ApplyRootMotion(travel, yaw) || gone()) return;
  UpdateMatch();

  // The events of all layers are collected before the first one fires, so a receiver that changes
  // states does not alter what this step reports.
  std::vector<PendingEvent> events;
  for (int l = 0; l < layerCount(); ++l) {
    LayerRun& run = layers_[l];
    if (run.weight > 0 || l == 0) {
      CollectEvents(l, run.current, events);
      if (run.inTransition) CollectEvents(l, run.next, events);
    }
    // Cleared for silent layers as well, so raising a layer's weight later does not fire the
    // events at its state's start.
    run.current.fresh = false;
    run.next.fresh = false;
  }
  for (const PendingEvent& e : events)
    if (!FireEvent(*e.clip, e.clip->events[e.index]) || gone()) return;

  for (int l = 0; l < layerCount(); ++l) {
    // Side 0 is the current state and side 1 the incoming one. The layer is looked up again for
    // each side, because a behaviour may have started or ended a blend.
    for (int side = 0; side < 2; ++side) {
      const LayerRun& run = layers_[l];
      if (side == 1 && !run.inTransition) break;
      // A copy, so that a behaviour calling Play does not change the state whose list is being
      // walked.
      const StatePlay play = side == 0 ? run.current : run.next;
      if (!Notify(l, play, &StateBehaviour::OnStateUpdate) || gone()) return;
    }
  }
}

Vector3 Animator::bodyPosition() const {
  Transform* hips = GetBoneTransform(HumanoidBone::Hips);
  // An object without hips reports its own position.
  return hips ? hips->position() : transform()->position();
}

bool Animator::isHuman() const { return GetBoneTransform(HumanoidBone::Hips) != nullptr; }

Transform* Animator::GetBoneTransform(HumanoidBone bone) const {
  const int i = static_cast<int>(bone);
  // LastBone marks the end of the range and is not a bone itself.
  if (i < 0 || i >= static_cast<int>(HumanoidBone::LastBone)) return nullptr;
  ResolveHuman();
  Transform* t = humanBones_[i].Get();
  // A cached bone can be gone or may not have existed at the first search, so the hierarchy is
  // searched once more before null is returned. Asking for a bone the skeleton lacks therefore
  // repeats the walk on each call.
  if (!t) {
    // Bones made or replaced since the last look.
    humanResolved_ = false;
    ResolveHuman();
    t = humanBones_[i].Get();
  }
  return t;
}

}  // namespace engine
