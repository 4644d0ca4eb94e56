#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

// Index of the last key at or before `time` (keys sorted, at least two).
template <class K>
size_t KeyBefore(const std::vector<K>& keys, float time) {
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
  size_t i = static_cast<size_t>(it - keys.begin());
  return i == 0 ? 0 : std::min(i - 1, keys.size() - 2);
}

template <class K>
float Fraction(const std::vector<K>& keys, size_t i, float time) {
  const float span = keys[i + 1].time - keys[i].time;
  return span > 0 ? MathF::Clamp01((time - keys[i].time) / span) : 1.0f;
}

Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// Reads an array of [t, x, y, z] (or [t, x, y, z, w]) keys.
bool ReadKeys(const Json& j, size_t width, std::vector<std::vector<float>>& out, std::string& why) {
  if (!j.is_array()) {
    why = "keys must be an array";
    return false;
  }
  for (const Json& k : j) {
    if (!k.is_array() || k.size() != width) {
      why = fmt::format("a key must be an array of {} numbers", width);
      return false;
    }
    std::vector<float> v;
    for (const Json& n : k) {
      if (!n.is_number()) {
        why = "a key holds a value that is not a number";
        return false;
      }
      v.push_back(n.get<float>());
    }
    if (!out.empty() && v[0] < out.back()[0]) {
      why = "keys must be sorted by time";
      return false;
    }
    out.push_back(std::move(v));
  }
  return true;
}

// Shortest text of a number rounded to 1e-5 (so "-0" never appears).
std::string Num(float v) {
  double r = std::round(static_cast<double>(v) * 1e5) / 1e5;
  if (r == 0) r = 0;
  return fmt::format("{}", r);
}

std::string Quote(const std::string& s) { return Json(s).dump(); }

}  // namespace

float YawOf(const Quaternion& q) {
  const Vector3 f = q * Vector3::forward;
  if (f.x * f.x + f.z * f.z < 1e-12f) return 0;
  return MathF::Atan2(f.x, f.z) * MathF::Rad2Deg;
}

float AnimationClip::WrapTime(float time) const {
  if (length <= 0) return 0;
  if (isLooping()) return MathF::Repeat(time, length);
  return MathF::Clamp(time, 0.0f, length);
}

Vector3 AnimationClip::SampleVector(const std::vector<VectorKey>& keys, float time, Vector3 fallback) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const size_t i = KeyBefore(keys, time);
  return Vector3::LerpUnclamped(keys[i].value, keys[i + 1].value, Fraction(keys, i, time));
}

Quaternion AnimationClip::SampleRotation(const std::vector<RotationKey>& keys, float time, Quaternion fallback) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const size_t i = KeyBefore(keys, time);
  return Quaternion::Slerp(keys[i].value, keys[i + 1].value, Fraction(keys, i, time));
}

BonePose AnimationClip::Sample(const BoneCurve& curve, float time, const BonePose& bind) {
  return {SampleVector(curve.position, time, bind.position), SampleRotation(curve.rotation, time, bind.rotation),
          SampleVector(curve.scale, time, bind.scale)};
}

const BoneCurve* AnimationClip::FindCurve(const std::string& path) const {
  for (const BoneCurve& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

Vector3 AnimationClip::RootPositionAt(float time) const {
  const BoneCurve* c = rootMotionBone.empty() ? nullptr : FindCurve(rootMotionBone);
  if (!c || c->position.empty() || length <= 0) return Vector3::zero;
  auto raw = [&](float t) { return Horizontal(SampleVector(c->position, t, Vector3::zero) - SampleVector(c->position, 0, Vector3::zero)); };
  if (!isLooping()) return raw(MathF::Clamp(time, 0.0f, length));
  const float loops = std::floor(time / length);
  return raw(time - loops * length) + raw(length) * loops;
}

float AnimationClip::RootYawAt(float time) const {
  const BoneCurve* c = rootMotionBone.empty() ? nullptr : FindCurve(rootMotionBone);
  if (!c || c->rotation.empty() || length <= 0) return 0;
  const float yaw0 = YawOf(SampleRotation(c->rotation, 0, Quaternion::identity));
  auto raw = [&](float t) { return MathF::DeltaAngle(yaw0, YawOf(SampleRotation(c->rotation, t, Quaternion::identity))); };
  if (!isLooping()) return raw(MathF::Clamp(time, 0.0f, length));
  const float loops = std::floor(time / length);
  return raw(time - loops * length) + raw(length) * loops;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJsonText(const std::string& text, std::string& why) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return nullptr;
  }
  if (!j.is_object()) {
    why = "a clip must be a JSON object";
    return nullptr;
  }
  if (j.value("type", std::string("AnimationClip")) != "AnimationClip") {
    why = fmt::format("holds a {}, not an AnimationClip", j.value("type", std::string()));
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  try {
    clip->name = j.value("name", std::string());
    clip->length = j.value("length", 0.0f);
    clip->frameRate = j.value("frameRate", 30.0f);
    const std::string wrap = j.value("wrapMode", std::string("Loop"));
    if (wrap == "Loop") {
      clip->wrapMode = WrapMode::Loop;
    } else if (wrap == "Once") {
      clip->wrapMode = WrapMode::Once;
    } else {
      why = fmt::format("unknown wrapMode '{}' (Loop or Once)", wrap);
      return nullptr;
    }
    clip->rootMotionBone = j.value("rootMotionBone", std::string());
    float lastKey = 0;
    for (const Json& cj : j.value("curves", Json::array())) {
      BoneCurve c;
      c.path = cj.at("path").get<std::string>();
      std::vector<std::vector<float>> keys;
      if (cj.contains("position")) {
        if (!ReadKeys(cj["position"], 4, keys, why)) return nullptr;
        for (auto& k : keys) c.position.push_back({k[0], {k[1], k[2], k[3]}});
        keys.clear();
      }
      if (cj.contains("rotation")) {
        if (!ReadKeys(cj["rotation"], 5, keys, why)) return nullptr;
        for (auto& k : keys) c.rotation.push_back({k[0], Quaternion(k[1], k[2], k[3], k[4]).normalized()});
        keys.clear();
      }
      if (cj.contains("scale")) {
        if (!ReadKeys(cj["scale"], 4, keys, why)) return nullptr;
        for (auto& k : keys) c.scale.push_back({k[0], {k[1], k[2], k[3]}});
      }
      for (auto* ks : {&c.position, &c.scale})
        if (!ks->empty()) lastKey = std::max(lastKey, ks->back().time);
      if (!c.rotation.empty()) lastKey = std::max(lastKey, c.rotation.back().time);
      clip->curves.push_back(std::move(c));
    }
    clip->length = std::max(clip->length, lastKey);
    for (const Json& ej : j.value("events", Json::array())) {
      AnimationEvent e;
      e.time = ej.at("time").get<float>();
      e.functionName = ej.at("functionName").get<std::string>();
      if (ej.contains("string")) {
        e.argKind = EventArgKind::String;
        e.stringParameter = ej["string"].get<std::string>();
      } else if (ej.contains("int")) {
        e.argKind = EventArgKind::Int;
        e.intParameter = ej["int"].get<int>();
      } else if (ej.contains("float")) {
        e.argKind = EventArgKind::Float;
        e.floatParameter = ej["float"].get<float>();
      }
      clip->events.push_back(std::move(e));
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  } catch (const Json::exception& e) {
    why = e.what();
    return nullptr;
  }
  return clip;
}

std::string AnimationClip::ToJsonText() const {
  std::string out = "{\n";
  out += "  \"type\": \"AnimationClip\",\n";
  out += fmt::format("  \"name\": {},\n", Quote(name));
  out += fmt::format("  \"length\": {},\n", Num(length));
  out += fmt::format("  \"frameRate\": {},\n", Num(frameRate));
  out += fmt::format("  \"wrapMode\": \"{}\",\n", isLooping() ? "Loop" : "Once");
  if (!rootMotionBone.empty()) out += fmt::format("  \"rootMotionBone\": {},\n", Quote(rootMotionBone));
  out += "  \"events\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    const AnimationEvent& e = events[i];
    out += fmt::format("{}\n    {{ \"time\": {}, \"functionName\": {}", i ? "," : "", Num(e.time), Quote(e.functionName));
    if (e.argKind == EventArgKind::String) out += fmt::format(", \"string\": {}", Quote(e.stringParameter));
    if (e.argKind == EventArgKind::Int) out += fmt::format(", \"int\": {}", e.intParameter);
    if (e.argKind == EventArgKind::Float) out += fmt::format(", \"float\": {}", Num(e.floatParameter));
    out += " }";
  }
  out += events.empty() ? "],\n" : "\n  ],\n";
  out += "  \"curves\": [";
  for (size_t ci = 0; ci < curves.size(); ++ci) {
    const BoneCurve& c = curves[ci];
    out += fmt::format("{}\n    {{\n      \"path\": {}", ci ? "," : "", Quote(c.path));
    auto vectors = [&](const char* key, const std::vector<VectorKey>& keys) {
      if (keys.empty()) return;
      out += fmt::format(",\n      \"{}\": [", key);
      for (size_t i = 0; i < keys.size(); ++i) {
        const VectorKey& k = keys[i];
        out += fmt::format("{}\n        [{}, {}, {}, {}]", i ? "," : "", Num(k.time), Num(k.value.x), Num(k.value.y), Num(k.value.z));
      }
      out += "\n      ]";
    };
    vectors("position", c.position);
    if (!c.rotation.empty()) {
      out += ",\n      \"rotation\": [";
      for (size_t i = 0; i < c.rotation.size(); ++i) {
        const RotationKey& k = c.rotation[i];
        out += fmt::format("{}\n        [{}, {}, {}, {}, {}]", i ? "," : "", Num(k.time), Num(k.value.x), Num(k.value.y),
                           Num(k.value.z), Num(k.value.w));
      }
      out += "\n      ]";
    }
    vectors("scale", c.scale);
    out += "\n    }";
  }
  out += curves.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

}  // namespace engine
