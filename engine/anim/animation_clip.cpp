/*
 * Reads, samples and writes keyframed clips. FromJsonText checks the document and leaves keys and
 * events sorted by time, which the binary search in KeyBefore depends on. Sampling finds the pair
 * of keys around a time and blends them, taking a fallback for a channel without keys. The root
 * functions build on the same sampling but accept unbounded play time and add whole loops, so that
 * travel keeps growing across the loop seam. ToJsonText writes the format that FromJsonText reads.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/json/json.h"

namespace engine {
namespace {

// Index of the last key at or before `time` (keys sorted, at least two).
template <class K>
size_t KeyBefore(const std::vector<K>& keys, float time) {
  // Capped at the second last key so that i + 1 stays valid: with keys at 0, 1 and 2, time 1 gives
  // index 1, and time 2 gives 1 as well instead of 2. Of two keys at the same time the later one
  // is found, which lets a pair of equal times act as a step.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
  size_t i = static_cast<size_t>(it - keys.begin());
  return i == 0 ? 0 : std::min(i - 1, keys.size() - 2);
}

// How far `time` lies between keys i and i + 1. Keys without a gap between them yield 1, the later
// key, instead of a division by zero.
template <class K>
float Fraction(const std::vector<K>& keys, size_t i, float time) {
  const float span = keys[i + 1].time - keys[i].time;
  return span > 0 ? MathF::Clamp01((time - keys[i].time) / span) : 1.0f;
}

// Height is dropped here because it stays on the bone; only x and z count as root travel.
Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }

// Reads an array of [t, x, y, z] (or [t, x, y, z, w]) keys; `where` names the list in errors.
std::vector<std::vector<float>> ReadKeys(const Json& j, size_t width, const std::string& where) {
  if (!j.is_array()) throw JsonFault{where + ": keys must be an array"};
  std::vector<std::vector<float>> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    const std::string at = fmt::format("{}[{}]", where, i);
    if (!k.is_array() || k.size() != width) throw JsonFault{fmt::format("{}: a key must be an array of {} numbers", at, width)};
    std::vector<float> v;
    for (const Json& n : k) v.push_back(JsonAs<float>(n, at));
    // Equal times pass, so a step can be written as two keys at one time. Only a time running
    // backwards is refused, since it would break the binary search.
    if (!out.empty() && v[0] < out.back()[0]) throw JsonFault{where + ": keys must be sorted by time"};
    out.push_back(std::move(v));
  }
  return out;
}

// A list member of an object; empty when absent.
const Json& ListMember(const Json& obj, const char* key) {
  // Static because the function returns a reference, which has to outlive the call.
  static const Json kEmpty = Json::array();
  auto it = obj.find(key);
  if (it == obj.end()) return kEmpty;
  if (!it->is_array()) throw JsonFault{fmt::format("{}: expected a list, got {}", key, it->type_name())};
  return *it;
}

// Shortest text of a number rounded to 1e-5 (so "-0" never appears).
std::string Num(float v) {
  // Rounding happens in double: 0.1f widens to about 0.1000000015, and rounding first gives the
  // text 0.1.
  double r = std::round(static_cast<double>(v) * 1e5) / 1e5;
  // Negative zero compares equal to 0, so this swaps it for plain zero; -0.000001, for example,
  // rounds to it.
  if (r == 0) r = 0;
  return fmt::format("{}", r);
}

// Going through Json escapes quotes and backslashes, so that a name containing them still gives
// valid JSON.
std::string Quote(const std::string& s) { return Json(s).dump(); }

}  // namespace

// Uses only the horizontal part of the turned forward vector. With x as the first argument, a
// heading along +z is 0 degrees and one along +x is 90. A vector pointing almost straight up or
// down has no heading, so 0 is returned.
float YawOf(const Quaternion& q) {
  const Vector3 f = q * Vector3::forward;
  if (f.x * f.x + f.z * f.z < 1e-12f) return 0;
  return MathF::Atan2(f.x, f.z) * MathF::Rad2Deg;
}

// With length 1, play time 2.25 becomes 0.25 in a looping clip and 1 in a Once clip. A clip
// without length returns 0 before Repeat would need to divide by it.
float AnimationClip::WrapTime(float time) const {
  if (length <= 0) return 0;
  if (isLooping()) return MathF::Repeat(time, length);
  return MathF::Clamp(time, 0.0f, length);
}

// The checks for the ends come first, so KeyBefore gets at least two keys and a time strictly
// between the first and the last. With x going from 0 at time 0 to 10 at time 2, time 0.5 has
// fraction 0.25 and gives 2.5.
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

// Each channel falls back on its own, so a curve with rotation keys alone keeps the bind position
// and scale.
BonePose AnimationClip::Sample(const BoneCurve& curve, float time, const BonePose& bind) {
  return {SampleVector(curve.position, time, bind.position), SampleRotation(curve.rotation, time, bind.rotation),
          SampleVector(curve.scale, time, bind.scale)};
}

const BoneCurve* AnimationClip::FindCurve(const std::string& path) const {
  for (const BoneCurve& c : curves)
    if (c.path == path) return &c;
  return nullptr;
}

// Travel is measured from the sample at time 0, so it starts at zero wherever the bone's first key
// lies. Without a root bone, position keys or a length there is no travel.
Vector3 AnimationClip::RootPositionAt(float time) const {
  const BoneCurve* c = rootMotionBone.empty() ? nullptr : FindCurve(rootMotionBone);
  if (!c || c->position.empty() || length <= 0) return Vector3::zero;
  auto raw = [&](float t) { return Horizontal(SampleVector(c->position, t, Vector3::zero) - SampleVector(c->position, 0, Vector3::zero)); };
  if (!isLooping()) return raw(MathF::Clamp(time, 0.0f, length));
  // The floor also covers negative play time. For a 1 second clip that moves 2 units evenly, time
  // 2.25 gives 0.5 + 2 * 2 = 4.5, and time -0.25 gives 1.5 - 2 = -0.5.
  const float loops = std::floor(time / length);
  return raw(time - loops * length) + raw(length) * loops;
}

float AnimationClip::RootYawAt(float time) const {
  const BoneCurve* c = rootMotionBone.empty() ? nullptr : FindCurve(rootMotionBone);
  if (!c || c->rotation.empty() || length <= 0) return 0;
  const float yaw0 = YawOf(SampleRotation(c->rotation, 0, Quaternion::identity));
  // Taken as an angle difference rather than a subtraction, so a heading going from 179 to -179
  // degrees counts as a turn of 2.
  auto raw = [&](float t) { return MathF::DeltaAngle(yaw0, YawOf(SampleRotation(c->rotation, t, Quaternion::identity))); };
  if (!isLooping()) return raw(MathF::Clamp(time, 0.0f, length));
  const float loops = std::floor(time / length);
  return raw(time - loops * length) + raw(length) * loops;
}

// Fails in two stages, syntax first and then content, and both fill `why`. The clip is filled in
// along the way, so after a refusal the half-read object is dropped and null is returned.
std::shared_ptr<AnimationClip> AnimationClip::FromJsonText(const std::string& text, std::string& why) {
  Json doc;
  if (!ParseJson(text, doc, why)) {
    why = "not valid JSON: " + why;
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  JsonError error;
  const bool ok = InterpretJson(doc, "", [&](const Json& j, std::string& refusal) {
    // The comma expression stores the reason and then returns false.
    if (!j.is_object()) return refusal = "a clip must be a JSON object", false;
    const std::string type = JsonMember<std::string>(j, "type", "AnimationClip");
    if (type != "AnimationClip") return refusal = fmt::format("holds a {}, not an AnimationClip", type), false;
    clip->name = JsonMember<std::string>(j, "name", "");
    clip->length = JsonMember<float>(j, "length", 0.0f);
    clip->frameRate = JsonMember<float>(j, "frameRate", 30.0f);
    const std::string wrap = JsonMember<std::string>(j, "wrapMode", "Loop");
    if (wrap == "Loop") {
      clip->wrapMode = WrapMode::Loop;
    } else if (wrap == "Once") {
      clip->wrapMode = WrapMode::Once;
    } else {
      return refusal = fmt::format("unknown wrapMode '{}' (Loop or Once)", wrap), false;
    }
    clip->rootMotionBone = JsonMember<std::string>(j, "rootMotionBone", "");
    float lastKey = 0;
    const Json& curves = ListMember(j, "curves");
    for (size_t ci = 0; ci < curves.size(); ++ci) {
      const Json& cj = curves[ci];
      const std::string at = fmt::format("curves[{}]", ci);
      BoneCurve c;
      c.path = JsonRequired<std::string>(cj, "path", at);
      if (auto it = cj.find("position"); it != cj.end())
        for (auto& k : ReadKeys(*it, 4, at + ".position")) c.position.push_back({k[0], {k[1], k[2], k[3]}});
      // ToJsonText rounds each component, so a rotation read back can be slightly off unit length;
      // normalizing restores it before it is used in Slerp.
      if (auto it = cj.find("rotation"); it != cj.end())
        for (auto& k : ReadKeys(*it, 5, at + ".rotation"))
          c.rotation.push_back({k[0], Quaternion(k[1], k[2], k[3], k[4]).normalized()});
      if (auto it = cj.find("scale"); it != cj.end())
        for (auto& k : ReadKeys(*it, 4, at + ".scale")) c.scale.push_back({k[0], {k[1], k[2], k[3]}});
      for (auto* ks : {&c.position, &c.scale})
        if (!ks->empty()) lastKey = std::max(lastKey, ks->back().time);
      if (!c.rotation.empty()) lastKey = std::max(lastKey, c.rotation.back().time);
      clip->curves.push_back(std::move(c));
    }
    // A missing or short length grows to the last key: length 0.5 with a key at 1 becomes 1. Event
    // times do not extend it.
    clip->length = std::max(clip->length, lastKey);
    const Json& events = ListMember(j, "events");
    for (size_t ei = 0; ei < events.size(); ++ei) {
      const Json& ej = events[ei];
      const std::string at = fmt::format("events[{}]", ei);
      AnimationEvent e;
      e.time = JsonRequired<float>(ej, "time", at);
      e.functionName = JsonRequired<std::string>(ej, "functionName", at);
      // The first of string, int and float that is present decides the kind. With none of them the
      // kind stays None and the parameters keep their defaults.
      if (ej.contains("string")) {
        e.argKind = EventArgKind::String;
        e.stringParameter = JsonAs<std::string>(ej["string"], at + ".string");
      } else if (ej.contains("int")) {
        e.argKind = EventArgKind::Int;
        e.intParameter = JsonAs<int>(ej["int"], at + ".int");
      } else if (ej.contains("float")) {
        e.argKind = EventArgKind::Float;
        e.floatParameter = JsonAs<float>(ej["float"], at + ".float");
      }
      clip->events.push_back(std::move(e));
    }
    // Stable, so events at the same time stay in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return true;
  }, error);
  if (!ok) {
    why = error.what;
    return nullptr;
  }
  return clip;
}

// Channels without keys are left out, which FromJsonText reads back as unkeyed. Separators go in
// front of each entry but the first, so no list ends in a comma.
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
