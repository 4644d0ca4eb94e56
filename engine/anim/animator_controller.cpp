#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

// Thrown while reading; turned into `why`.
struct BadController {
  std::string why;
};

[[noreturn]] void Fail(std::string why) { throw BadController{std::move(why)}; }

template <class E>
E ReadEnum(const Json& j, const char* key, std::initializer_list<std::pair<const char*, E>> values, E fallback) {
  if (!j.contains(key)) return fallback;
  const std::string text = j.at(key).get<std::string>();
  for (const auto& [n, v] : values)
    if (text == n) return v;
  std::string known;
  for (const auto& [n, v] : values) known += (known.empty() ? "" : ", ") + std::string(n);
  Fail(fmt::format("unknown {} '{}' (one of {})", key, text, known));
}

}  // namespace

int AnimatorStringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

std::vector<float> BlendTree::Weights(float x, float y) const {
  const size_t n = children.size();
  std::vector<float> w(n, 0.0f);
  if (n == 0) return w;
  if (!twoD) {
    if (n == 1 || x <= children.front().threshold) {
      w.front() = 1;
      return w;
    }
    if (x >= children.back().threshold) {
      w.back() = 1;
      return w;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      const float a = children[i].threshold, b = children[i + 1].threshold;
      if (x >= a && x <= b) {
        const float t = b > a ? (x - a) / (b - a) : 0.0f;
        w[i] = 1 - t;
        w[i + 1] = t;
        return w;
      }
    }
    return w;
  }
  const Vector2 p(x, y);
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const float d = (children[i].position - p).sqrMagnitude();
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
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return nullptr;
  }
  auto ctrl = std::make_shared<AnimatorController>();
  try {
    if (!j.is_object()) Fail("a controller must be a JSON object");
    if (j.value("type", std::string("AnimatorController")) != "AnimatorController")
      Fail(fmt::format("holds a {}, not an AnimatorController", j.value("type", std::string())));
    ctrl->name = j.value("name", std::string());

    using PT = AnimatorControllerParameterType;
    for (const Json& pj : j.value("parameters", Json::array())) {
      AnimatorControllerParameter p;
      p.name = pj.at("name").get<std::string>();
      if (ctrl->FindParameter(p.name) >= 0) Fail(fmt::format("parameter '{}' is declared twice", p.name));
      p.nameHash = AnimatorStringToHash(p.name);
      p.type = ReadEnum<PT>(pj, "type", {{"Float", PT::Float}, {"Int", PT::Int}, {"Bool", PT::Bool}, {"Trigger", PT::Trigger}},
                            PT::Float);
      if (pj.contains("default")) {
        const Json& d = pj["default"];
        if (d.is_boolean()) {
          p.defaultBool = d.get<bool>();
        } else if (d.is_number()) {
          p.defaultFloat = d.get<float>();
          p.defaultInt = static_cast<int>(std::lround(d.get<double>()));
          p.defaultBool = p.defaultFloat != 0;
        } else {
          Fail(fmt::format("parameter '{}' has a default that is neither a number nor a bool", p.name));
        }
      }
      ctrl->parameters.push_back(std::move(p));
    }

    auto param = [&](const Json& owner, const char* key, bool floatOnly) {
      const std::string n = owner.at(key).get<std::string>();
      const int i = ctrl->FindParameter(n);
      if (i < 0) Fail(fmt::format("unknown parameter '{}'", n));
      if (floatOnly && ctrl->parameters[i].type != PT::Float) Fail(fmt::format("parameter '{}' must be a Float", n));
      return i;
    };
    auto clip = [&](const std::string& path) { return path.empty() ? nullptr : loadClip(path); };

    const Json layers = j.value("layers", Json::array());
    if (!layers.is_array() || layers.empty()) Fail("a controller needs at least one layer");
    for (const Json& lj : layers) {
      AnimatorControllerLayer layer;
      layer.name = lj.at("name").get<std::string>();
      layer.defaultWeight = lj.value("weight", 1.0f);
      layer.blendingMode = ReadEnum<AnimatorLayerBlendingMode>(
          lj, "blending", {{"Override", AnimatorLayerBlendingMode::Override}, {"Additive", AnimatorLayerBlendingMode::Additive}},
          AnimatorLayerBlendingMode::Override);
      layer.mask = lj.value("mask", std::vector<std::string>{});
      for (const Json& sj : lj.at("states")) {
        AnimatorState s;
        s.name = sj.at("name").get<std::string>();
        if (layer.FindState(s.name) >= 0) Fail(fmt::format("layer '{}' has two states named '{}'", layer.name, s.name));
        s.nameHash = AnimatorStringToHash(s.name);
        s.fullPathHash = AnimatorStringToHash(layer.name + "." + s.name);
        s.tag = sj.value("tag", std::string());
        s.tagHash = AnimatorStringToHash(s.tag);
        s.speed = sj.value("speed", 1.0f);
        if (sj.contains("speedParameter")) s.speedParameter = param(sj, "speedParameter", true);
        s.behaviours = sj.value("behaviours", std::vector<std::string>{});
        if (sj.contains("blendTree")) {
          const Json& bj = sj["blendTree"];
          auto tree = std::make_unique<BlendTree>();
          const std::string kind = bj.value("type", std::string("1D"));
          if (kind != "1D" && kind != "2D") Fail(fmt::format("state '{}': blend tree type '{}' (1D or 2D)", s.name, kind));
          tree->twoD = kind == "2D";
          if (tree->twoD) {
            tree->parameterX = param(bj, "parameterX", true);
            tree->parameterY = param(bj, "parameterY", true);
          } else {
            tree->parameterX = param(bj, "parameter", true);
          }
          for (const Json& cj : bj.at("children")) {
            BlendTreeChild c;
            c.clipPath = cj.at("clip").get<std::string>();
            c.clip = clip(c.clipPath);
            c.threshold = cj.value("threshold", 0.0f);
            if (cj.contains("position")) {
              const auto p = cj["position"].get<std::vector<float>>();
              if (p.size() != 2) Fail(fmt::format("state '{}': a blend position is [x, y]", s.name));
              c.position = {p[0], p[1]};
            }
            c.timeScale = cj.value("timeScale", 1.0f);
            tree->children.push_back(std::move(c));
          }
          if (tree->children.empty()) Fail(fmt::format("state '{}': the blend tree has no children", s.name));
          if (!tree->twoD)
            std::stable_sort(tree->children.begin(), tree->children.end(),
                             [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
          s.blendTree = std::move(tree);
        } else {
          s.clipPath = sj.value("clip", std::string());
          s.clip = clip(s.clipPath);
        }
        layer.states.push_back(std::move(s));
      }
      if (layer.states.empty()) Fail(fmt::format("layer '{}' has no states", layer.name));
      auto state = [&](const std::string& n) {
        const int i = layer.FindState(n);
        if (i < 0) Fail(fmt::format("layer '{}' has no state '{}'", layer.name, n));
        return i;
      };
      layer.defaultState = lj.contains("defaultState") ? state(lj["defaultState"].get<std::string>()) : 0;

      using CM = AnimatorConditionMode;
      for (const Json& tj : lj.value("transitions", Json::array())) {
        AnimatorStateTransition t;
        const std::string from = tj.at("from").get<std::string>();
        t.from = from == "AnyState" ? -1 : state(from);
        t.to = state(tj.at("to").get<std::string>());
        t.hasExitTime = tj.value("hasExitTime", false);
        t.exitTime = tj.value("exitTime", 1.0f);
        t.duration = tj.value("duration", 0.25f);
        t.hasFixedDuration = tj.value("fixedDuration", true);
        t.offset = tj.value("offset", 0.0f);
        t.canTransitionToSelf = tj.value("canTransitionToSelf", false);
        for (const Json& cj : tj.value("conditions", Json::array())) {
          AnimatorCondition c;
          c.parameter = param(cj, "parameter", false);
          c.mode = ReadEnum<CM>(cj, "mode",
                                {{"If", CM::If}, {"IfNot", CM::IfNot}, {"Greater", CM::Greater}, {"Less", CM::Less},
                                 {"Equals", CM::Equals}, {"NotEqual", CM::NotEqual}},
                                CM::If);
          c.threshold = cj.value("threshold", 0.0f);
          t.conditions.push_back(c);
        }
        if (t.from >= 0 && !t.hasExitTime && t.conditions.empty())
          Fail(fmt::format("layer '{}': transition {} -> {} has neither conditions nor an exit time", layer.name, from,
                           layer.states[t.to].name));
        layer.transitions.push_back(std::move(t));
      }
      ctrl->layers.push_back(std::move(layer));
    }
  } catch (const BadController& e) {
    why = e.why;
    return nullptr;
  } catch (const Json::exception& e) {
    why = e.what();
    return nullptr;
  }
  return ctrl;
}

}  // namespace engine
