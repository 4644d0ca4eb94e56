// Writes the procedural humanoid clips (Idle, Walk, Run, Attack, GetHit, Death, GetUpBack,
// GetUpFront) for the skeleton of a humanoid model, as <out>/<Name>.clip.json.
//
//   clip_gen <Humanoid.gltf> <out folder>
//
// Poses are built as turns in model space (x right, y up, the character facing +z): a bone's turn
// applies after its parent's, so "bend the knee about x" means the same whatever the thigh does.
// The output depends only on the model, so rerunning gives the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/render/gltf_model.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kKeysPerSecond = 30;

Quaternion Rx(float deg) { return Quaternion::AngleAxis(deg, Vector3::right); }
Quaternion Ry(float deg) { return Quaternion::AngleAxis(deg, Vector3::up); }
Quaternion Rz(float deg) { return Quaternion::AngleAxis(deg, Vector3::forward); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
/// 0 at a, 1 midway, 0 at b.
float Bump(float t, float a, float b) { return std::sin(kPi * Clamp01((t - a) / (b - a))); }

/// Value along (time, value) points, eased between them.
float Track(const std::vector<std::pair<float, float>>& points, float t) {
  if (t <= points.front().first) return points.front().second;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& [t0, v0] = points[i];
    const auto& [t1, v1] = points[i + 1];
    if (t <= t1) return v0 + (v1 - v0) * Smooth((t - t0) / (t1 - t0));
  }
  return points.back().second;
}

/// A pose at one time: turns per bone (model space, after the parent's) and the hips' offset.
struct Pose {
  std::map<std::string, Quaternion> turn;
  Vector3 hipsOffset;
};

struct ClipDef {
  std::string name;
  float length;
  WrapMode wrap;
  bool rootMotion;
  std::function<Pose(float)> pose;
  std::vector<AnimationEvent> events;
};

/// Arms from the bind T-pose down beside the body, then swung about x.
void Arms(Pose& p, float lower, float leftSwing, float rightSwing, float elbow) {
  p.turn["LeftUpperArm"] = Rx(leftSwing) * Rz(lower);
  p.turn["RightUpperArm"] = Rx(rightSwing) * Rz(-lower);
  p.turn["LeftLowerArm"] = Rx(-elbow);
  p.turn["RightLowerArm"] = Rx(-elbow);
}

Pose Idle(float t) {
  const float breath = std::sin(2 * kPi * t / 2.0f);
  Pose p;
  p.hipsOffset = {0, -0.005f * (1 - std::cos(2 * kPi * t / 2.0f)), 0};
  p.turn["Spine"] = Rx(1.0f * breath);
  p.turn["Chest"] = Rx(-1.5f * breath);
  p.turn["Head"] = Rx(1.0f * std::sin(2 * kPi * t / 2.0f + 1.0f));
  Arms(p, 72 + 2 * breath, 2 * breath, 2 * breath, 10);
  return p;
}

// Strides: the left leg swings forward while sin(phase) > 0; arms swing against the legs.
Pose Stride(float phase, float legs, float knee, float arms, float lower, float elbow, float lean, float bob) {
  const float s = std::sin(phase), c = std::cos(phase);
  Pose p;
  p.hipsOffset = {0, -bob * (0.5f - 0.5f * std::cos(2 * phase)), 0};
  p.turn["LeftUpperLeg"] = Rx(-legs * s);
  p.turn["RightUpperLeg"] = Rx(legs * s);
  p.turn["LeftLowerLeg"] = Rx(5 + knee * std::max(0.0f, c));
  p.turn["RightLowerLeg"] = Rx(5 + knee * std::max(0.0f, -c));
  p.turn["LeftFoot"] = Rx(-10 * s);
  p.turn["RightFoot"] = Rx(10 * s);
  p.turn["Spine"] = Ry(-6 * s) * Rx(lean);
  p.turn["Chest"] = Rx(lean * 0.5f);
  Arms(p, lower, arms * s, -arms * s, elbow);
  return p;
}

Pose Attack(float t) {
  Pose p;
  Arms(p, 72, 0, 0, 10);
  const float swing = Track({{0, -10}, {0.35f, -170}, {0.5f, -90}, {0.65f, -20}, {1.0f, -10}}, t);
  p.turn["RightUpperArm"] = Rx(swing) * Rz(-72);
  p.turn["RightLowerArm"] = Rx(-Track({{0, 10}, {0.35f, 40}, {0.5f, 5}, {1.0f, 10}}, t));
  p.turn["Chest"] = Ry(Track({{0, 0}, {0.35f, -20}, {0.5f, 0}, {0.65f, 15}, {1.0f, 0}}, t));
  p.turn["Spine"] = Rx(Track({{0, 0}, {0.35f, -5}, {0.55f, 10}, {1.0f, 0}}, t));
  return p;
}

Pose GetHit(float t) {
  const float recoil = Track({{0, 0}, {0.12f, 1}, {0.6f, 0}}, t);
  Pose p;
  p.hipsOffset = {0, 0, -0.04f * recoil};
  p.turn["Spine"] = Rx(-10 * recoil);
  p.turn["Chest"] = Rx(-12 * recoil);
  p.turn["Head"] = Rx(-15 * recoil);
  Arms(p, 72 - 25 * recoil, -20 * recoil, -20 * recoil, 10 + 30 * recoil);
  return p;
}

// Lying on the back: hips turned -90 about x (up to -z), low, a little behind the origin.
constexpr float kLieHeight = 0.15f;

Pose Death(float t) {
  const float fall = Track({{0, 0}, {0.25f, 0.1f}, {1.2f, 1}}, t);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * fall, -0.35f * fall};
  p.turn["Hips"] = Rx(-90 * fall * fall);
  p.turn["LeftLowerLeg"] = Rx(50 * Bump(t, 0, 0.9f));
  p.turn["RightLowerLeg"] = Rx(40 * Bump(t, 0.05f, 1.0f));
  p.turn["Chest"] = Rx(-15 * Bump(t, 0.6f, 1.4f));
  p.turn["Head"] = Rx(20 * Bump(t, 0.8f, 1.5f));
  Arms(p, 72 - 40 * fall, -30 * fall, -30 * fall, 20 * (1 - fall) + 5);
  return p;
}

Pose GetUpBack(float t) {
  const float rise = Track({{0, 0}, {0.5f, 0.05f}, {1.6f, 1}, {2.0f, 1}}, t);
  const float tuck = Bump(t, 0.2f, 1.8f);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * (1 - rise), -0.35f * (1 - rise)};
  p.turn["Hips"] = Rx(-90 * (1 - Smooth(t / 1.4f)));
  p.turn["Spine"] = Rx(40 * tuck);
  p.turn["Chest"] = Rx(15 * tuck);
  p.turn["LeftUpperLeg"] = Rx(-70 * tuck);
  p.turn["RightUpperLeg"] = Rx(-60 * tuck);
  p.turn["LeftLowerLeg"] = Rx(110 * tuck);
  p.turn["RightLowerLeg"] = Rx(100 * tuck);
  Arms(p, 32 + 40 * rise, -30 * (1 - rise) - 40 * tuck, -30 * (1 - rise) - 40 * tuck, 5 + 30 * tuck);
  return p;
}

Pose GetUpFront(float t) {
  const float rise = Track({{0, 0}, {0.5f, 0.05f}, {1.6f, 1}, {2.0f, 1}}, t);
  const float push = Bump(t, 0.0f, 1.2f);
  const float tuck = Bump(t, 0.4f, 1.9f);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * (1 - rise), 0.35f * (1 - rise)};
  p.turn["Hips"] = Rx(90 * (1 - Smooth(t / 1.5f)));
  p.turn["Spine"] = Rx(-20 * push + 25 * tuck);
  p.turn["LeftUpperLeg"] = Rx(-80 * tuck);
  p.turn["RightUpperLeg"] = Rx(-50 * tuck);
  p.turn["LeftLowerLeg"] = Rx(100 * tuck);
  p.turn["RightLowerLeg"] = Rx(90 * tuck);
  Arms(p, 72 - 50 * push, -80 * push, -80 * push, 10 + 60 * push);
  return p;
}

std::vector<ClipDef> Clips() {
  AnimationEvent hit;
  hit.time = 0.5f;
  hit.functionName = "Hit";
  return {
      {"Idle", 2.0f, WrapMode::Loop, false, Idle, {}},
      {"Walk", 1.0f, WrapMode::Loop, true,
       [](float t) {
         Pose p = Stride(2 * kPi * t / 1.0f, 25, 35, 20, 72, 15, 3, 0.025f);
         p.hipsOffset.z = 1.4f * t;
         return p;
       },
       {}},
      {"Run", 0.7f, WrapMode::Loop, true,
       [](float t) {
         Pose p = Stride(2 * kPi * t / 0.7f, 45, 75, 40, 80, 70, 12, 0.05f);
         p.hipsOffset.z = 3.5f * t;
         return p;
       },
       {}},
      {"Attack", 1.0f, WrapMode::Once, false, Attack, {hit}},
      {"GetHit", 0.6f, WrapMode::Once, false, GetHit, {}},
      {"Death", 1.5f, WrapMode::Once, false, Death, {}},
      {"GetUpBack", 2.0f, WrapMode::Once, false, GetUpBack, {}},
      {"GetUpFront", 2.0f, WrapMode::Once, false, GetUpFront, {}},
  };
}

struct Skeleton {
  std::vector<ModelNode> nodes;
  std::vector<std::string> paths;  // from the animator's object: "Humanoid/Hips/Spine"
  std::vector<Quaternion> bindWorld;
  std::vector<int> bones;  // skin joints, parents first
};

Skeleton ReadSkeleton(const ModelData& model) {
  Skeleton s;
  s.nodes = model.nodes;
  s.paths.resize(s.nodes.size());
  s.bindWorld.resize(s.nodes.size());
  // glTF lists parents before children in this model, but do not rely on it. The loader refuses
  // parent cycles, so each walk up ends at a top node or one already resolved.
  std::vector<bool> resolved(s.nodes.size(), false);
  std::vector<int> pending;
  for (size_t start = 0; start < s.nodes.size(); ++start) {
    for (int i = static_cast<int>(start); i >= 0 && !resolved[i]; i = s.nodes[i].parent) pending.push_back(i);
    for (; !pending.empty(); pending.pop_back()) {
      const int i = pending.back();
      const int parent = s.nodes[i].parent;
      s.paths[i] = parent < 0 ? s.nodes[i].name : s.paths[parent] + "/" + s.nodes[i].name;
      s.bindWorld[i] = parent < 0 ? s.nodes[i].localRotation : s.bindWorld[parent] * s.nodes[i].localRotation;
      resolved[i] = true;
    }
  }
  std::vector<int> joints = model.skinJoints;
  std::stable_sort(joints.begin(), joints.end(), [&](int a, int b) {
    return std::count(s.paths[a].begin(), s.paths[a].end(), '/') < std::count(s.paths[b].begin(), s.paths[b].end(), '/');
  });
  s.bones = joints;
  return s;
}

AnimationClip Build(const Skeleton& s, const ClipDef& def) {
  AnimationClip clip;
  clip.name = def.name;
  clip.length = def.length;
  clip.frameRate = kKeysPerSecond;
  clip.wrapMode = def.wrap;
  clip.events = def.events;
  int hips = -1;
  for (int b : s.bones)
    if (s.nodes[b].name == "Hips") hips = b;
  if (def.rootMotion && hips >= 0) clip.rootMotionBone = s.paths[hips];

  const int frames = static_cast<int>(std::lround(def.length * kKeysPerSecond));
  std::map<int, BoneCurve> curves;
  for (int f = 0; f <= frames; ++f) {
    const float t = def.length * static_cast<float>(f) / static_cast<float>(frames);
    const Pose pose = def.pose(t);
    // Total model-space turn per bone: its own after its parent's.
    std::map<int, Quaternion> total;
    for (int b : s.bones) {
      const int parent = s.nodes[b].parent;
      auto pt = total.find(parent);
      const Quaternion parentTurn = pt != total.end() ? pt->second : Quaternion::identity;
      auto own = pose.turn.find(s.nodes[b].name);
      total[b] = (own != pose.turn.end() ? own->second : Quaternion::identity) * parentTurn;
    }
    for (int b : s.bones) {
      const int parent = s.nodes[b].parent;
      const Quaternion parentWorld = parent >= 0 ? (total.count(parent) ? total[parent] : Quaternion::identity) * s.bindWorld[parent]
                                                 : Quaternion::identity;
      const Quaternion world = total[b] * s.bindWorld[b];
      const Quaternion local = (Quaternion::Inverse(parentWorld) * world).normalized();
      BoneCurve& c = curves[b];
      c.path = s.paths[b];
      c.rotation.push_back({t, local});
      if (b == hips) c.position.push_back({t, s.nodes[b].localPosition + pose.hipsOffset});
    }
  }
  // A bone that never leaves its bind pose needs no curve.
  for (int b : s.bones) {
    BoneCurve& c = curves[b];
    bool moves = !c.position.empty();
    for (const RotationKey& k : c.rotation)
      if (Quaternion::Angle(k.value, s.nodes[b].localRotation) > 1e-3f) moves = true;
    if (!moves) continue;
    // A channel that holds still keeps one key.
    auto still = [](const auto& keys, auto same) {
      return std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return same(k.value, keys.front().value); });
    };
    if (still(c.rotation, [](Quaternion a, Quaternion b) { return Quaternion::Angle(a, b) < 1e-3f; })) c.rotation.resize(1);
    if (!c.position.empty() && still(c.position, [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-6f; }))
      c.position.resize(1);
    clip.curves.push_back(std::move(c));
  }
  return clip;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clip_gen <Humanoid.gltf> <out folder>\n");
    return 2;
  }
  std::optional<ModelData> model = LoadGltfModel(argv[1]);
  if (!model) return 1;
  const Skeleton skeleton = ReadSkeleton(*model);
  std::filesystem::create_directories(argv[2]);
  for (const ClipDef& def : Clips()) {
    const std::filesystem::path file = std::filesystem::path(argv[2]) / (def.name + ".clip.json");
    std::ofstream out(file, std::ios::binary);
    out << Build(skeleton, def).ToJsonText();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
