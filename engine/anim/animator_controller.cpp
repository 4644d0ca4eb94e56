/*
 * Turns the JSON text of an animation controller into parameters, layers, states and transitions,
 * and holds the lookups and blend arithmetic used on the result. Loading is one pass in dependency
 * order: parameters come first, then each layer's states, then its transitions, because names in
 * the text are replaced by indices into lists that must already be filled. A bad value throws from
 * deep inside the helpers, so the loading code has no error returns of its own, and the caller
 * gets either a complete controller or null with a reason. Blend weights rely on the child order
 * that loading sets up.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "engine/json/json.h"

namespace engine {
namespace {

// Being marked noreturn, it lets callers such as ReadEnum end on a fault without a dummy return
// value.
[[noreturn]] void Fail(std::string why) { throw JsonFault{std::move(why)}; }

// Only a missing key gives the fallback. A key that is present must match one of the names
// exactly, case included, so a misspelt "additive" is a fault rather than a silent Override.
template <class E>
E ReadEnum(const Json& j, const char* key, std::initializer_list<std::pair<const char*, E>> values, E fallback) {
  if (!j.contains(key)) return fallback;
  const std::string text = JsonRequired<std::string>(j, key);
  for (const auto& [n, v] : values)
    if (text == n) return v;
  // Lists the accepted names in the message, for example "Override, Additive".
  std::string known;
  for (const auto& [n, v] : values) known += (known.empty() ? "" : ", ") + std::string(n);
  Fail(fmt::format("unknown {} '{}' (one of {})", key, text, known));
}

// A list member of an object; empty when absent (or a fault when `required`).
const Json& ListMember(const Json& obj, const char* key, bool required = false) {
  // Static because the function returns a reference: an absent list has to refer to something that
  // outlives the call.
  static const Json kEmpty = Json::array();
  if (!obj.is_object()) Fail(fmt::format("expected an object holding \"{}\", got {}", key, obj.type_name()));
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) Fail(fmt::format("{}: is missing", key));
    return kEmpty;
  }
  // A key that is present with another kind of value, null included, is a fault and does not count
  // as absent.
  if (!it->is_array()) Fail(fmt::format("{}: expected a list, got {}", key, it->type_name()));
  return *it;
}

std::vector<std::string> StringList(const Json& obj, const char* key) {
  std::vector<std::string> out;
  for (const Json& e : ListMember(obj, key)) out.push_back(JsonAs<std::string>(e, key));
  return out;
}

}  // namespace

int AnimatorStringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned matters for non-ASCII names: a negative char would be sign-extended
  // and flip the upper bits of the hash.
  for (unsigned char c : name) {
    h ^= c;
    // Unsigned arithmetic wraps on overflow, which the hash depends on; the same steps on a signed
    // int would be undefined.
    h *= 16777619u;
  }
  // About half of all hashes come out negative, so a negative value is no sign of a missing name.
  return static_cast<int>(h);
}

// In one dimension at most two neighbouring children share the weight; in two dimensions every
// child gets some, unless the point sits on one of them. Without children the result is empty.
std::vector<float> BlendTree::Weights(float x, float y) const {
  const size_t n = children.size();
  std::vector<float> w(n, 0.0f);
  if (n == 0) return w;
  if (!twoD) {
    // Values outside the threshold range hold the end child instead of extrapolating, so the loop
    // below only sees values strictly between the first and last thresholds.
    if (n == 1 || x <= children.front().threshold) {
      w.front() = 1;
      return w;
    }
    if (x >= children.back().threshold) {
      w.back() = 1;
      return w;
    }
    // Finds the neighbouring pair around x. With thresholds 0, 2 and 6 and x = 3, the pair is 2
    // and 6, t is 0.25, and the weights are 0, 0.75 and 0.25.
    for (size_t i = 0; i + 1 < n; ++i) {
      const float a = children[i].threshold, b = children[i + 1].threshold;
      if (x >= a && x <= b) {
        // The b > a test keeps two children with equal thresholds from dividing zero by zero.
        const float t = b > a ? (x - a) / (b - a) : 0.0f;
        w[i] = 1 - t;
        w[i + 1] = t;
        return w;
      }
    }
    return w;
  }
  // Nearer children count for more: with children at (0, 0) and (3, 0) and the point (1, 0), the
  // squared distances 1 and 4 give 1 and 0.25, which become 0.8 and 0.2 after division by their
  // sum.
  const Vector2 p(x, y);
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const float d = (children[i].position - p).sqrMagnitude();
    // A point practically on a child would divide by about zero, so that child takes the full
    // weight. The fill clears what earlier children were already given.
    if (d < 1e-10f) {
      std::fill(w.begin(), w.end(), 0.0f);
      w[i] = 1;
      return w;
    }
    w[i] = 1 / d;
    sum += w[i];
  }
  for (float& v : w) v /= sum;
  return w;
}

// Also runs on a half-built layer during loading, both to reject duplicate names and to resolve
// references. The index stays valid only while the order of the states is unchanged.
int AnimatorControllerLayer::FindState(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

// Clips are compared by pointer and listed in order of first use; states and children whose clip
// is null are skipped.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  auto add = [&](const std::shared_ptr<AnimationClip>& c) {
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  for (const auto& l : layers)
    for (const auto& s : l.states) {
      add(s.clip);
      if (s.blendTree)
        for (const auto& c : s.blendTree->children) add(c.clip);
    }
  return out;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJsonText(
    const std::string& text, const std::function<std::shared_ptr<AnimationClip>(const std::string&)>& loadClip,
    std::string& why) {
  Json doc;
  if (!ParseJson(text, doc, why)) {
    // ParseJson has put its own reason in why, so the prefix is added to it rather than replacing
    // it.
    why = "not valid JSON: " + why;
    return nullptr;
  }
  auto ctrl = std::make_shared<AnimatorController>();
  JsonError error;
  const bool ok = InterpretJson(doc, "", [&](const Json& j, std::string&) {
    if (!j.is_object()) Fail("a controller must be a JSON object");
    // A document without a type is accepted; only a different type is refused.
    const std::string type = JsonMember<std::string>(j, "type", "AnimatorController");
    if (type != "AnimatorController") Fail(fmt::format("holds a {}, not an AnimatorController", type));
    ctrl->name = JsonMember<std::string>(j, "name", "");

    using PT = AnimatorControllerParameterType;
    const Json& parameters = ListMember(j, "parameters");
    for (size_t pi = 0; pi < parameters.size(); ++pi) {
      const Json& pj = parameters[pi];
      const std::string inParameter = fmt::format("parameters[{}]", pi);
      AnimatorControllerParameter p;
      p.name = JsonRequired<std::string>(pj, "name", inParameter);
      if (ctrl->FindParameter(p.name) >= 0) Fail(fmt::format("parameter '{}' is declared twice", p.name));
      p.nameHash = AnimatorStringToHash(p.name);
      p.type = ReadEnum<PT>(pj, "type", {{"Float", PT::Float}, {"Int", PT::Int}, {"Bool", PT::Bool}, {"Trigger", PT::Trigger}},
                            PT::Float);
      // A number fills all three defaults whatever the parameter's type: 2.6 on a Float gives 2.6,
      // 3 and true. A boolean sets only defaultBool.
      if (pj.contains("default")) {
        const Json& d = pj["default"];
        const std::string at = inParameter + ".default";
        if (d.is_boolean()) {
          p.defaultBool = d.get<bool>();
        } else if (d.is_number()) {
          p.defaultFloat = JsonAs<float>(d, at);
          // Only an Int parameter needs its default to fit an int; the others keep a saturated copy.
          const double rounded = std::round(JsonAs<double>(d, at));
          // The clamp has to come before the cast, since converting a double outside the range of
          // int is undefined.
          p.defaultInt = p.type == PT::Int ? JsonAs<int>(Json(rounded), at)
                                           : static_cast<int>(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
          p.defaultBool = p.defaultFloat != 0;
        } else {
          Fail(fmt::format("parameter '{}' has a default that is neither a number nor a bool", p.name));
        }
      }
      ctrl->parameters.push_back(std::move(p));
    }

    // Resolves a parameter name to its index. Blend axes and speed multipliers ask for a Float,
    // while conditions accept every type.
    auto param = [&](const Json& owner, const char* key, bool floatOnly) {
      const std::string n = JsonRequired<std::string>(owner, key);
      const int i = ctrl->FindParameter(n);
      if (i < 0) Fail(fmt::format("unknown parameter '{}'", n));
      if (floatOnly && ctrl->parameters[i].type != PT::Float) Fail(fmt::format("parameter '{}' must be a Float", n));
      return i;
    };
    // An empty path means no clip and never reaches loadClip.
    auto clip = [&](const std::string& path) { return path.empty() ? nullptr : loadClip(path); };

    const Json& layers = ListMember(j, "layers");
    if (layers.empty()) Fail("a controller needs at least one layer");
    for (size_t li = 0; li < layers.size(); ++li) {
      const Json& lj = layers[li];
      const std::string inLayer = fmt::format("layers[{}]", li);
      AnimatorControllerLayer layer;
      layer.name = JsonRequired<std::string>(lj, "name", inLayer);
      layer.defaultWeight = JsonMember<float>(lj, "weight", 1.0f, inLayer);
      layer.blendingMode = ReadEnum<AnimatorLayerBlendingMode>(
          lj, "blending", {{"Override", AnimatorLayerBlendingMode::Override}, {"Additive", AnimatorLayerBlendingMode::Additive}},
          AnimatorLayerBlendingMode::Override);
      layer.mask = StringList(lj, "mask");
      const Json& states = ListMember(lj, "states", true);
      for (size_t si = 0; si < states.size(); ++si) {
        const Json& sj = states[si];
        const std::string inState = fmt::format("{}.states[{}]", inLayer, si);
        AnimatorState s;
        s.name = JsonRequired<std::string>(sj, "name", inState);
        if (layer.FindState(s.name) >= 0) Fail(fmt::format("layer '{}' has two states named '{}'", layer.name, s.name));
        s.nameHash = AnimatorStringToHash(s.name);
        // For a state "Attack" in the layer "Base Layer" this hashes "Base Layer.Attack", so equal
        // state names in different layers stay distinguishable.
        s.fullPathHash = AnimatorStringToHash(layer.name + "." + s.name);
        s.tag = JsonMember<std::string>(sj, "tag", "", inState);
        s.tagHash = AnimatorStringToHash(s.tag);
        s.speed = JsonMember<float>(sj, "speed", 1.0f, inState);
        if (sj.contains("speedParameter")) s.speedParameter = param(sj, "speedParameter", true);
        s.behaviours = StringList(sj, "behaviours");
        // A blend tree takes precedence: when both are given, the state's "clip" is not read.
        if (sj.contains("blendTree")) {
          const Json& bj = sj["blendTree"];
          auto tree = std::make_unique<BlendTree>();
          const std::string kind = JsonMember<std::string>(bj, "type", "1D", inState);
          if (kind != "1D" && kind != "2D") Fail(fmt::format("state '{}': blend tree type '{}' (1D or 2D)", s.name, kind));
          tree->twoD = kind == "2D";
          if (tree->twoD) {
            tree->parameterX = param(bj, "parameterX", true);
            tree->parameterY = param(bj, "parameterY", true);
          } else {
            tree->parameterX = param(bj, "parameter", true);
          }
          for (const Json& cj : ListMember(bj, "children", true)) {
            BlendTreeChild c;
            c.clipPath = JsonRequired<std::string>(cj, "clip", inState);
            c.clip = clip(c.clipPath);
            c.threshold = JsonMember<float>(cj, "threshold", 0.0f, inState);
            if (cj.contains("position")) {
              const Json& p = cj["position"];
              if (!p.is_array() || p.size() != 2) Fail(fmt::format("state '{}': a blend position is [x, y]", s.name));
              c.position = {JsonAs<float>(p[0], inState + ".position[0]"), JsonAs<float>(p[1], inState + ".position[1]")};
            }
            c.timeScale = JsonMember<float>(cj, "timeScale", 1.0f, inState);
            tree->children.push_back(std::move(c));
          }
          if (tree->children.empty()) Fail(fmt::format("state '{}': the blend tree has no children", s.name));
          // Weights takes the first and last children as the ends of the range and searches
          // neighbours, so it needs ascending thresholds, whatever order the text uses. The stable
          // sort keeps children with equal thresholds in their written order.
          if (!tree->twoD)
            std::stable_sort(tree->children.begin(), tree->children.end(),
                             [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
          s.blendTree = std::move(tree);
        } else {
          s.clipPath = JsonMember<std::string>(sj, "clip", "", inState);
          s.clip = clip(s.clipPath);
        }
        layer.states.push_back(std::move(s));
      }
      if (layer.states.empty()) Fail(fmt::format("layer '{}' has no states", layer.name));
      // Looks in the layer under construction, so it can be used only once all its states are
      // added and before the layer is moved into the controller.
      auto state = [&](const std::string& n) {
        const int i = layer.FindState(n);
        if (i < 0) Fail(fmt::format("layer '{}' has no state '{}'", layer.name, n));
        return i;
      };
      layer.defaultState = lj.contains("defaultState") ? state(JsonRequired<std::string>(lj, "defaultState", inLayer)) : 0;

      using CM = AnimatorConditionMode;
      const Json& transitions = ListMember(lj, "transitions");
      for (size_t ti = 0; ti < transitions.size(); ++ti) {
        const Json& tj = transitions[ti];
        const std::string inTransition = fmt::format("{}.transitions[{}]", inLayer, ti);
        AnimatorStateTransition t;
        const std::string from = JsonRequired<std::string>(tj, "from", inTransition);
        // "AnyState" is reserved as a source: a state with that name can be a destination, but a
        // transition cannot name it as its origin.
        t.from = from == "AnyState" ? -1 : state(from);
        t.to = state(JsonRequired<std::string>(tj, "to", inTransition));
        t.hasExitTime = JsonMember<bool>(tj, "hasExitTime", false, inTransition);
        t.exitTime = JsonMember<float>(tj, "exitTime", 1.0f, inTransition);
        t.duration = JsonMember<float>(tj, "duration", 0.25f, inTransition);
        t.hasFixedDuration = JsonMember<bool>(tj, "fixedDuration", true, inTransition);
        t.offset = JsonMember<float>(tj, "offset", 0.0f, inTransition);
        t.canTransitionToSelf = JsonMember<bool>(tj, "canTransitionToSelf", false, inTransition);
        for (const Json& cj : ListMember(tj, "conditions")) {
          AnimatorCondition c;
          c.parameter = param(cj, "parameter", false);
          c.mode = ReadEnum<CM>(cj, "mode",
                                {{"If", CM::If}, {"IfNot", CM::IfNot}, {"Greater", CM::Greater}, {"Less", CM::Less},
                                 {"Equals", CM::Equals}, {"NotEqual", CM::NotEqual}},
                                CM::If);
          c.threshold = JsonMember<float>(cj, "threshold", 0.0f, inTransition);
          t.conditions.push_back(c);
        }
        // An empty condition list holds trivially, so without an exit time nothing would delay
        // leaving the source state. Any-state transitions are exempt from this check.
        if (t.from >= 0 && !t.hasExitTime && t.conditions.empty())
          Fail(fmt::format("layer '{}': transition {} -> {} has neither conditions nor an exit time", layer.name, from,
                           layer.states[t.to].name));
        layer.transitions.push_back(std::move(t));
      }
      ctrl->layers.push_back(std::move(layer));
    }
    return true;
  }, error);
  // The partly filled controller is dropped here, so a caller never sees one that stopped halfway.
  if (!ok) {
    why = error.what;
    return nullptr;
  }
  return ctrl;
}

}  // namespace engine
