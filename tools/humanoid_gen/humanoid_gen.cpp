// humanoid_gen <content folder>: writes the procedural ragdoll character into a content folder:
//   Models/Humanoid.gltf               the skinned model, one self-contained glTF file
//   Templates/HumanoidRagdoll.json     the physical ragdoll: the same bones with bodies, colliders and joints
//   Templates/HumanoidCharacter.json   the animated character: the model's hierarchy, its skin and the ragdoll link
// and, per NPC kind (see MakeKinds), a variant of the same skeleton with its own proportions and colours:
//   Models/<Kind>.gltf, Templates/<Kind>Ragdoll.json and the NPC template Templates/<Kind>.json
//
// Frames: the file is glTF (right-handed, y up). The character stands in T-pose facing -z there, so that
// after the engine's import (z negated) it faces +z. In both frames x is unchanged: the character's right
// side is +x and every "Left..." bone sits at -x. The templates are written in engine space, with the bind
// pose the import gives (to six decimals).
//
// Every number that reaches a file is rounded to a fixed grid, so the output is the same bytes every run.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "tools/content_text/content_text.h"
#include "tools/content_text/gltf_buffer_writer.h"

namespace {

using glm::dmat4;
using glm::dquat;
using glm::dvec2;
using glm::dvec3;

constexpr double kPi = 3.14159265358979323846;

/// Rounds to a multiple of 2^-16 (keeps the file stable against last-bit differences); no negative zero.
double Snap(double v) {
  const double r = std::round(v * 65536.0) / 65536.0;
  return r == 0.0 ? 0.0 : r;
}
dvec3 Snap(dvec3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

double SmoothStep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

dquat AxisAngle(dvec3 axis, double degrees) { return glm::angleAxis(degrees * kPi / 180.0, axis); }

// ------------------------------------------------------------------------------------------------------------
/// Proportions and colours of one body. Bone names, rotations, the hip height and the legs stay those of
/// the base humanoid (the clips place the hips and turn the bones), so every kind plays the same clips.
struct Variant {
  const char* name = "Humanoid";  // the item type of an NPC kind; file names follow it
  double torso = 1;   // length of everything above the hips
  double width = 1;   // sideways spread of the torso, shoulders and hips
  double depth = 1;   // front-to-back size
  double arm = 1;     // arm length beyond the shoulder
  double head = 1;    // head size
  double limb = 1;    // thickness of arms and legs
  double body = 1;    // thickness of the torso
  double hunch = 0;   // how far the head leans forward, in metres
  bool horns = false;
  std::array<double, 4> skin{0.86, 0.66, 0.52, 1.0};
  std::array<double, 4> clothes{0.22, 0.32, 0.55, 1.0};

  bool IsBase() const {
    return torso == 1 && width == 1 && depth == 1 && arm == 1 && head == 1 && limb == 1 && body == 1 && hunch == 0 &&
           !horns;
  }
};

const Variant kBase{};

/// Places a base-body point on the variant's body (glTF frame; the front is -z).
dvec3 Deform(const Variant& v, dvec3 p) {
  if (v.IsBase()) return p;
  constexpr double hip = 1.0, shoulder = 0.17, top = 0.72;
  const double s = std::clamp((p.y - hip) / top, 0.0, 1.0);
  const double ax = std::abs(p.x);
  dvec3 q;
  q.x = ax <= shoulder ? p.x * v.width : std::copysign(shoulder * v.width + (ax - shoulder) * v.arm, p.x);
  q.y = p.y > hip ? hip + (p.y - hip) * v.torso : p.y;
  q.z = p.z * v.depth - v.hunch * s * s;
  return q;
}

// ------------------------------------------------------------------------------------------------------------
/// One bone of the skeleton, as laid out in T-pose (world positions, glTF frame).
struct BoneDef {
  const char* name;
  int parent;          // index into the bone table, -1 for the root
  dvec3 joint;         // where the bone starts
  dquat worldRotation; // local +y points down the bone
  dvec3 blendDir;      // direction from the parent into this bone at the joint
  double jointRadius;  // limb radius at the joint, sets how wide the weight blend is
};

enum Bone {
  kHips, kSpine, kChest, kNeck, kHead,
  kLeftUpperArm, kLeftLowerArm, kLeftHand,
  kRightUpperArm, kRightLowerArm, kRightHand,
  kLeftUpperLeg, kLeftLowerLeg, kLeftFoot,
  kRightUpperLeg, kRightLowerLeg, kRightFoot,
  kBoneCount
};

std::vector<BoneDef> MakeSkeleton(const Variant& v) {
  const dquat up(1, 0, 0, 0);
  const dquat toLeft = AxisAngle({0, 0, 1}, 90);    // +y -> -x
  const dquat toRight = AxisAngle({0, 0, 1}, -90);  // +y -> +x
  const dquat toDown = AxisAngle({0, 0, 1}, 180);   // +y -> -y
  const dquat toFront = AxisAngle({1, 0, 0}, -90);  // +y -> -z (the character's front)
  const dvec3 vUp(0, 1, 0), vDown(0, -1, 0), vLeft(-1, 0, 0), vRight(1, 0, 0);
  const double armY = 1.46, shoulderX = 0.17, elbowX = 0.45, wristX = 0.71;
  const double legX = 0.095, hipY = 0.93, kneeY = 0.51, ankleY = 0.09;
  std::vector<BoneDef> bones = {
      {"Hips", -1, {0, 1.00, 0}, up, vUp, 0.15},
      {"Spine", kHips, {0, 1.11, 0}, up, vUp, 0.14},
      {"Chest", kSpine, {0, 1.27, 0}, up, vUp, 0.15},
      {"Neck", kChest, {0, 1.52, 0}, up, vUp, 0.05},
      {"Head", kNeck, {0, 1.61, 0}, up, vUp, 0.055},
      {"LeftUpperArm", kChest, {-shoulderX, armY, 0}, toLeft, vLeft, 0.055},
      {"LeftLowerArm", kLeftUpperArm, {-elbowX, armY, 0}, toLeft, vLeft, 0.045},
      {"LeftHand", kLeftLowerArm, {-wristX, armY, 0}, toLeft, vLeft, 0.035},
      {"RightUpperArm", kChest, {shoulderX, armY, 0}, toRight, vRight, 0.055},
      {"RightLowerArm", kRightUpperArm, {elbowX, armY, 0}, toRight, vRight, 0.045},
      {"RightHand", kRightLowerArm, {wristX, armY, 0}, toRight, vRight, 0.035},
      {"LeftUpperLeg", kHips, {-legX, hipY, 0}, toDown, vDown, 0.085},
      {"LeftLowerLeg", kLeftUpperLeg, {-legX, kneeY, 0}, toDown, vDown, 0.06},
      {"LeftFoot", kLeftLowerLeg, {-legX, ankleY, 0}, toDown * toFront, vDown, 0.045},
      {"RightUpperLeg", kHips, {legX, hipY, 0}, toDown, vDown, 0.085},
      {"RightLowerLeg", kRightUpperLeg, {legX, kneeY, 0}, toDown, vDown, 0.06},
      {"RightFoot", kRightLowerLeg, {legX, ankleY, 0}, toDown * toFront, vDown, 0.045},
  };
  for (BoneDef& b : bones) b.joint = Deform(v, b.joint);
  return bones;
}

// ------------------------------------------------------------------------------------------------------------
/// A capsule-like tube from `start` to `end` with an elliptical cross-section, skinned mostly to `bone`.
struct PartDef {
  int bone;
  int material;  // 0 skin, 1 clothes
  dvec3 start, end;
  dvec3 refU;        // first cross-section axis (made perpendicular to the tube)
  double r0, r1;     // radius at start and end
  double su, sw;     // cross-section scale along u and along w = dir x u
  double cap0, cap1; // cap length as a fraction of the radius there
  double bulge;      // extra radius in the middle of the tube, as a fraction
  int segments;      // around the tube
  int bodyRings;     // along the straight part
  int capRings;      // per cap
};

std::vector<PartDef> MakeParts(const Variant& v) {
  const dvec3 x(1, 0, 0), y(0, 1, 0);
  std::vector<PartDef> parts = {
      // Torso: pelvis, belly, chest (shoulders wider than deep).
      {kHips, 1, {0, 0.88, 0}, {0, 1.07, 0}, x, 0.150, 0.140, 1.0, 0.70, 0.45, 0.5, 0.05, 20, 4, 3},
      {kSpine, 1, {0, 1.05, 0}, {0, 1.28, 0}, x, 0.135, 0.145, 1.0, 0.68, 0.4, 0.4, 0.03, 20, 4, 3},
      {kChest, 1, {0, 1.25, 0}, {0, 1.47, 0}, x, 0.150, 0.165, 1.0, 0.66, 0.4, 0.35, 0.04, 20, 5, 3},
      // Neck and head, with a nose so the front is obvious.
      {kNeck, 0, {0, 1.47, 0}, {0, 1.63, 0}, x, 0.050, 0.045, 1.0, 1.0, 0.6, 0.6, 0.0, 12, 3, 2},
      {kHead, 0, {0, 1.66, 0.005}, {0, 1.72, 0.005}, x, 0.085, 0.085, 0.92, 1.15, 0.9, 0.95, 0.05, 24, 4, 5},
      {kHead, 0, {0, 1.675, -0.085}, {0, 1.675, -0.115}, x, 0.016, 0.010, 1.0, 1.0, 1.0, 1.0, 0.0, 8, 1, 2},
  };
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? -1.0 : 1.0;  // left at -x
    const int o = side == 0 ? 0 : 3;
    // Arms: sleeve on the upper and lower arm, bare flat hand.
    parts.push_back({kLeftUpperArm + o, 1, {s * 0.15, 1.46, 0}, {s * 0.45, 1.46, 0}, y, 0.052, 0.042, 1.0, 1.0,
                     0.9, 0.6, 0.06, 14, 6, 3});
    parts.push_back({kLeftLowerArm + o, 1, {s * 0.45, 1.46, 0}, {s * 0.71, 1.46, 0}, y, 0.042, 0.032, 1.0, 1.0,
                     0.6, 0.5, 0.05, 14, 6, 3});
    parts.push_back({kLeftHand + o, 0, {s * 0.715, 1.46, 0}, {s * 0.85, 1.46, 0}, y, 0.024, 0.020, 1.0, 1.9, 0.9,
                     1.4, 0.08, 12, 3, 3});
    // Legs: trousers on thigh and shin, a shoe pointing to the front (-z here).
    const int l = side == 0 ? 0 : 3;
    parts.push_back({kLeftUpperLeg + l, 1, {s * 0.095, 0.96, 0}, {s * 0.095, 0.51, 0}, x, 0.085, 0.058, 1.0, 1.0,
                     0.6, 0.6, 0.04, 16, 7, 3});
    parts.push_back({kLeftLowerLeg + l, 1, {s * 0.095, 0.51, 0}, {s * 0.095, 0.10, 0}, x, 0.058, 0.040, 1.0, 1.0,
                     0.6, 0.6, 0.06, 16, 7, 3});
    parts.push_back({kLeftFoot + l, 1, {s * 0.095, 0.05, 0.05}, {s * 0.095, 0.04, -0.15}, x, 0.045, 0.040, 1.05,
                     1.05, 0.9, 0.9, 0.05, 14, 4, 3});
  }
  if (v.IsBase()) return parts;
  if (v.horns) {
    for (const double s : {-1.0, 1.0})
      parts.push_back({kHead, 0, {s * 0.045, 1.75, -0.01}, {s * 0.095, 1.85, -0.03}, x, 0.02, 0.005, 1.0, 1.0, 0.8,
                       0.8, 0.0, 8, 3, 2});
  }
  const dvec3 neckTop(0, 1.61, 0);
  for (PartDef& part : parts) {
    double r = v.limb;
    if (part.bone == kHead) {
      part.start = neckTop + (part.start - neckTop) * v.head;
      part.end = neckTop + (part.end - neckTop) * v.head;
      r = v.head;
    } else if (part.bone <= kChest) {
      r = v.body;
      part.su *= v.width;
      part.sw *= v.depth;
    }
    part.r0 *= r;
    part.r1 *= r;
    part.start = Deform(v, part.start);
    part.end = Deform(v, part.end);
  }
  return parts;
}

// ------------------------------------------------------------------------------------------------------------
/// Mesh data of one material, in glTF frame.
struct Primitive {
  std::vector<dvec3> positions, normals;
  std::vector<dvec2> uvs;
  std::vector<std::array<uint8_t, 4>> joints;
  std::vector<std::array<float, 4>> weights;
  std::vector<uint16_t> indices;
};

/// Influence of a neighbouring bone across one joint of the bone a part belongs to.
struct Influence {
  int other;
  dvec3 joint;
  dvec3 dirAway;  // from the part's bone towards the other bone
  double halfWidth;
  double reach;   // beyond this distance from the joint axis the influence fades out
};

std::vector<Influence> InfluencesOf(int bone, const std::vector<BoneDef>& bones) {
  std::vector<Influence> out;
  auto make = [&](int other, const BoneDef& at, dvec3 dir) {
    out.push_back({other, at.joint, dir, std::max(0.03, 0.5 * at.jointRadius), 1.4 * at.jointRadius});
  };
  if (bones[bone].parent >= 0) make(bones[bone].parent, bones[bone], -bones[bone].blendDir);
  for (int c = 0; c < kBoneCount; ++c)
    if (bones[c].parent == bone) make(c, bones[c], bones[c].blendDir);
  return out;
}

/// Up to four (bone, weight) pairs, weights summing to one, largest first.
void SkinVertex(dvec3 p, int bone, const std::vector<Influence>& influences, std::array<uint8_t, 4>& joints,
                std::array<float, 4>& weights) {
  std::vector<std::pair<double, int>> w;  // (weight, bone)
  double others = 0.0;
  for (const Influence& in : influences) {
    const dvec3 rel = p - in.joint;
    const double along = glm::dot(rel, in.dirAway);
    const double radial = glm::length(rel - along * in.dirAway);
    const double t = SmoothStep(-in.halfWidth, in.halfWidth, along) * (1.0 - SmoothStep(in.reach, 2.0 * in.reach, radial));
    if (t > 1e-4) {
      w.push_back({t, in.other});
      others += t;
    }
  }
  w.push_back({std::max(0.0, 1.0 - others), bone});
  std::sort(w.begin(), w.end(), [](auto a, auto b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  if (w.size() > 4) w.resize(4);
  double sum = 0.0;
  for (auto& e : w) sum += e.first;
  // Quantised to 2^-16 so the sum is exactly one; the rounding rest goes to the largest weight.
  int q[4] = {0, 0, 0, 0};
  int total = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    q[i] = static_cast<int>(std::lround(w[i].first / sum * 65536.0));
    total += q[i];
  }
  q[0] += 65536 - total;
  for (int i = 0; i < 4; ++i) {
    const bool used = i < static_cast<int>(w.size()) && q[i] > 0;
    joints[i] = used ? static_cast<uint8_t>(w[i].second) : 0;
    weights[i] = used ? static_cast<float>(q[i] / 65536.0) : 0.0f;
  }
}

/// Appends the tube of one part to its primitive.
void BuildPart(const PartDef& part, const std::vector<BoneDef>& bones, Primitive& prim) {
  const dvec3 axis = part.end - part.start;
  const double length = glm::length(axis);
  const dvec3 d = axis / length;
  const dvec3 u = glm::normalize(part.refU - d * glm::dot(part.refU, d));
  const dvec3 w = glm::cross(d, u);  // u x w == d, so (tangent x d) points out of the tube

  // Rings along the tube: (distance along the axis, radius).
  std::vector<dvec2> rings;
  const double c0 = part.r0 * part.cap0, c1 = part.r1 * part.cap1;
  for (int k = 0; k <= part.capRings; ++k) {
    const double phi = 0.5 * kPi * k / part.capRings;
    rings.push_back({-c0 * std::cos(phi), part.r0 * std::sin(phi)});
  }
  for (int i = 1; i < part.bodyRings; ++i) {
    const double t = static_cast<double>(i) / part.bodyRings;
    rings.push_back({t * length, (part.r0 + (part.r1 - part.r0) * t) * (1.0 + part.bulge * std::sin(kPi * t))});
  }
  for (int k = part.capRings; k >= 0; --k) {
    const double phi = 0.5 * kPi * k / part.capRings;
    rings.push_back({length + c1 * std::cos(phi), part.r1 * std::sin(phi)});
  }
  const int ringCount = static_cast<int>(rings.size());
  const int n = part.segments;
  auto point = [&](int i, int j) {
    const double theta = 2.0 * kPi * j / n;
    return part.start + d * rings[i].x +
           (u * (std::cos(theta) * part.su) + w * (std::sin(theta) * part.sw)) * rings[i].y;
  };

  const std::vector<Influence> influences = InfluencesOf(part.bone, bones);
  const size_t base = prim.positions.size();
  for (int i = 0; i < ringCount; ++i) {
    for (int j = 0; j <= n; ++j) {
      const dvec3 p = point(i, j);
      dvec3 normal;
      if (i == 0) {
        normal = -d;
      } else if (i == ringCount - 1) {
        normal = d;
      } else {
        const dvec3 along = point(i + 1, j) - point(i - 1, j);
        const dvec3 around = point(i, j + 1) - point(i, j - 1);
        normal = glm::normalize(glm::cross(around, along));
      }
      prim.positions.push_back(Snap(p));
      prim.normals.push_back(Snap(normal));
      prim.uvs.push_back({Snap(static_cast<double>(j) / n), Snap(static_cast<double>(i) / (ringCount - 1))});
      std::array<uint8_t, 4> jt{};
      std::array<float, 4> wt{};
      SkinVertex(p, part.bone, influences, jt, wt);
      prim.joints.push_back(jt);
      prim.weights.push_back(wt);
    }
  }
  // Counter-clockwise seen from outside (glTF front faces); the pole quads become single triangles.
  auto idx = [&](int i, int j) { return static_cast<uint16_t>(base + static_cast<size_t>(i * (n + 1) + j)); };
  for (int i = 0; i + 1 < ringCount; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i != 0) prim.indices.insert(prim.indices.end(), {idx(i, j), idx(i, j + 1), idx(i + 1, j + 1)});
      if (i + 2 != ringCount) prim.indices.insert(prim.indices.end(), {idx(i, j), idx(i + 1, j + 1), idx(i + 1, j)});
    }
  }
}

// ------------------------------------------------------------------------------------------------------------
using Writer = content_tools::GltfBufferWriter;

std::vector<float> Flatten(const std::vector<dvec3>& v) {
  std::vector<float> out;
  for (const dvec3& e : v) out.insert(out.end(), {float(e.x), float(e.y), float(e.z)});
  return out;
}

std::vector<double> ToVector(dvec3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

/// Local bind pose of a bone as stored in the file (glTF frame, snapped), and the world matrix built from it.
struct BonePose {
  std::vector<double> translation;  // x, y, z
  std::vector<double> rotation;     // x, y, z, w
  dmat4 world;
};

std::vector<BonePose> BindPoses(const std::vector<BoneDef>& bones) {
  std::vector<BonePose> poses(kBoneCount);
  for (int b = 0; b < kBoneCount; ++b) {
    const BoneDef& bone = bones[b];
    dvec3 t = bone.joint;
    dquat r = bone.worldRotation;
    if (bone.parent >= 0) {
      const dquat inv = glm::inverse(bones[bone.parent].worldRotation);
      t = inv * (bone.joint - bones[bone.parent].joint);
      r = inv * bone.worldRotation;
    }
    // Stored values are the snapped ones, and the bind matrices are built from exactly those.
    BonePose& pose = poses[b];
    pose.translation = ToVector(t);
    r = glm::normalize(r);
    if (r.w < 0) r = -r;
    pose.rotation = {Snap(r.x), Snap(r.y), Snap(r.z), Snap(r.w)};
    const dquat rs(pose.rotation[3], pose.rotation[0], pose.rotation[1], pose.rotation[2]);
    const dmat4 local = glm::translate(dmat4(1.0), dvec3(pose.translation[0], pose.translation[1], pose.translation[2])) *
                        glm::mat4_cast(glm::normalize(rs));
    pose.world = bone.parent >= 0 ? poses[bone.parent].world * local : local;
  }
  return poses;
}

tinygltf::Model BuildModel(const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  const std::vector<PartDef> parts = MakeParts(v);
  const std::vector<BonePose> poses = BindPoses(bones);

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "humanoid_gen";
  // Every kind: the file's inner names stay those of the base.
  Writer writer(model, "Humanoid");

  // Nodes: 0 "Humanoid", 1..17 bones, 18 the skinned mesh.
  tinygltf::Node top;
  top.name = "Humanoid";
  top.children = {1, kBoneCount + 1};
  model.nodes.push_back(top);

  std::vector<dmat4> world(kBoneCount);
  for (int b = 0; b < kBoneCount; ++b) {
    tinygltf::Node node;
    node.name = bones[b].name;
    node.translation = poses[b].translation;
    node.rotation = poses[b].rotation;
    world[b] = poses[b].world;
    for (int c = 0; c < kBoneCount; ++c)
      if (bones[c].parent == b) node.children.push_back(c + 1);
    model.nodes.push_back(node);
  }

  tinygltf::Skin skin;
  skin.name = "HumanoidSkin";
  skin.skeleton = 1;
  std::vector<float> inverseBind;
  for (int b = 0; b < kBoneCount; ++b) {
    skin.joints.push_back(b + 1);
    const dmat4 inv = glm::inverse(world[b]);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) inverseBind.push_back(static_cast<float>(Snap(inv[c][r])));
  }
  skin.inverseBindMatrices = writer.Add(inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);

  const char* materialNames[2] = {"Skin", "Clothes"};
  const std::array<double, 4> colors[2] = {v.skin, v.clothes};
  for (int m = 0; m < 2; ++m) {
    tinygltf::Material mat;
    mat.name = materialNames[m];
    mat.pbrMetallicRoughness.baseColorFactor = {colors[m].begin(), colors[m].end()};
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.8;
    model.materials.push_back(mat);
  }

  tinygltf::Mesh mesh;
  mesh.name = "Humanoid";
  for (int m = 0; m < 2; ++m) {
    Primitive prim;
    for (const PartDef& part : parts)
      if (part.material == m) BuildPart(part, bones, prim);
    if (prim.positions.size() >= 65536) {
      std::fprintf(stderr, "humanoid_gen: primitive %s has too many vertices\n", materialNames[m]);
      std::exit(1);
    }
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = m;
    const int pos = writer.Add(Flatten(prim.positions), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                               TINYGLTF_TARGET_ARRAY_BUFFER);
    dvec3 lo(1e9), hi(-1e9);
    for (const dvec3& v : prim.positions) {
      lo = glm::min(lo, dvec3(glm::vec3(v)));
      hi = glm::max(hi, dvec3(glm::vec3(v)));
    }
    model.accessors[pos].minValues = {lo.x, lo.y, lo.z};
    model.accessors[pos].maxValues = {hi.x, hi.y, hi.z};
    p.attributes["POSITION"] = pos;
    p.attributes["NORMAL"] = writer.Add(Flatten(prim.normals), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                        TINYGLTF_TARGET_ARRAY_BUFFER);
    std::vector<float> uv;
    for (const dvec2& t : prim.uvs) uv.insert(uv.end(), {float(t.x), float(t.y)});
    p.attributes["TEXCOORD_0"] =
        writer.Add(uv, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["JOINTS_0"] = writer.Add(prim.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["WEIGHTS_0"] = writer.Add(prim.weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4,
                                           TINYGLTF_TARGET_ARRAY_BUFFER);
    p.indices = writer.Add(prim.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    mesh.primitives.push_back(p);
  }
  model.meshes.push_back(mesh);

  tinygltf::Node body;
  body.name = "HumanoidBody";
  body.mesh = 0;
  body.skin = 0;
  model.nodes.push_back(body);

  tinygltf::Scene scene;
  scene.name = "Humanoid";
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return model;
}

// ------------------------------------------------------------------------------------------------------------
// Templates, in engine space. The import negates glTF z, so a point or direction (x, y, z) becomes (x, y, -z)
// and a rotation (x, y, z, w) becomes (-x, -y, z, w); coordinates local to a bone change the same way.

using Json = nlohmann::ordered_json;

/// Rounds to 1e-6 so the templates hold plain decimals; no negative zero.
double Dec(double v) {
  const double r = std::round(v * 1e6) / 1e6;
  return r == 0.0 ? 0.0 : r;
}
Json Vec(dvec3 v) { return Json::array({Dec(v.x), Dec(v.y), Dec(v.z)}); }
/// Collider sizes, to a tenth of a millimetre.
double Size(double v) { return Dec(std::round(v * 1e4) / 1e4); }
Json SizeVec(dvec3 v) { return Json::array({Size(v.x), Size(v.y), Size(v.z)}); }
dvec3 Mirror(dvec3 v) { return {v.x, v.y, -v.z}; }

/// Local bind pose of a bone in engine space.
Json TransformOf(const BonePose& pose) {
  const std::vector<double>& t = pose.translation;
  const std::vector<double>& r = pose.rotation;
  Json out = Json::object();
  out["position"] = Vec(Mirror({t[0], t[1], t[2]}));
  out["rotation"] = Json::array({Dec(-r[0]), Dec(-r[1]), Dec(r[2]), Dec(r[3])});
  return out;
}

/// "Hips/Spine/Chest": path of a bone from the object holding the skeleton.
std::string PathOf(int bone, const std::vector<BoneDef>& bones) {
  std::string path = bones[bone].name;
  for (int p = bones[bone].parent; p >= 0; p = bones[p].parent) path = std::string(bones[p].name) + "/" + path;
  return path;
}

Json PathRef(const std::string& path) { return Json::object({{"path", path}}); }

enum class Shape { None, Box, Capsule };

/// How one bone of the ragdoll is built: its collider, and when it has a mass its own body with a joint to
/// the body of the nearest ancestor that has one. A collider on a bone without a body is part of that
/// ancestor's body. Axes are local to the bone in engine space (+y along the bone); the twist turns about
/// `axis` between its limits, the swings about `swingAxis` and about axis x swingAxis.
struct RagdollBoneDef {
  Shape shape;
  double mass;
  dvec3 axis, swingAxis;
  double lowTwist, highTwist, swing1, swing2;
};

/// Per bone, in Bone order. Arm bones have local x up (left arm) or down (right arm) and z forward, so a
/// positive twist about x bends either elbow forward; leg bones have local x to the character's left and z
/// forward. Hands and feet ride on the forearm and shin bodies (their mass is counted there): a light body
/// jointed to a heavy limb gets forced past its limits when the body lands on it.
std::vector<RagdollBoneDef> MakeRagdoll() {
  const dvec3 x(1, 0, 0), z(0, 0, 1), none(0);
  const RagdollBoneDef shoulder{Shape::Capsule, 2.5, z, x, -70, 70, 60, 45};
  const RagdollBoneDef elbow{Shape::Capsule, 2, x, z, 0, 140, 5, 10};
  const RagdollBoneDef hip{Shape::Capsule, 8, x, z, -30, 100, 40, 30};
  const RagdollBoneDef knee{Shape::Capsule, 5, -x, z, 0, 140, 5, 10};
  const RagdollBoneDef part{Shape::Capsule, 0, none, none, 0, 0, 0, 0};
  return {
      {Shape::Box, 11, none, none, 0, 0, 0, 0},    // Hips: the root body
      {Shape::Box, 8, x, z, -30, 30, 30, 30},      // Spine
      {Shape::Box, 14, x, z, -30, 30, 30, 30},     // Chest
      {Shape::None, 0, none, none, 0, 0, 0, 0},    // Neck: moves with the chest
      {Shape::Capsule, 5, x, z, -30, 30, 30, 40},  // Head, jointed to the chest
      shoulder, elbow, part,
      shoulder, elbow, part,
      hip, knee, part,
      hip, knee, part,
  };
}

/// Box around the main part of a bone's mesh, in the bone's engine-space local frame.
struct Extent {
  dvec3 lo{1e9}, hi{-1e9};
};

Extent LocalExtent(int bone, const std::vector<BoneDef>& bones, const std::vector<PartDef>& parts,
                   const std::vector<BonePose>& poses) {
  Extent e;
  for (const PartDef& part : parts) {
    if (part.bone != bone) continue;
    Primitive prim;
    BuildPart(part, bones, prim);
    const dmat4 toBone = glm::inverse(poses[bone].world);
    for (const dvec3& p : prim.positions) {
      const dvec3 q = Mirror(dvec3(toBone * glm::dvec4(p, 1.0)));
      e.lo = glm::min(e.lo, q);
      e.hi = glm::max(e.hi, q);
    }
    break;  // the first part of a bone is its main one (the nose is not)
  }
  return e;
}

/// Child bone whose joint lies on this bone's +y axis (where the bone ends), or -1.
int AlongChild(int bone, const std::vector<BoneDef>& bones, const std::vector<BonePose>& poses) {
  for (int c = 0; c < kBoneCount; ++c) {
    if (bones[c].parent != bone) continue;
    const std::vector<double>& t = poses[c].translation;
    // A hunched body leans its chain a little forward; that still counts as straight.
    const double lean = 1e-3 + 0.25 * std::max(t[1], 0.0);
    if (std::abs(t[0]) < lean && std::abs(t[2]) < lean && t[1] > 0) return c;
  }
  return -1;
}

/// The collider of a bone sized from its mesh. Along the bone it spans the mesh, cut at the joint to the next
/// bone of a straight chain and at its own joint when it continues its parent in a straight line, so bodies
/// that are not jointed to each other do not overlap in the bind pose.
Json ColliderOf(int bone, Shape shape, const std::vector<BoneDef>& bones, const std::vector<PartDef>& parts,
                const std::vector<BonePose>& poses) {
  const Extent e = LocalExtent(bone, bones, parts, poses);
  double lo = e.lo.y, hi = e.hi.y;
  if (const int next = AlongChild(bone, bones, poses); next >= 0) hi = std::min(hi, poses[next].translation[1]);
  const int parent = bones[bone].parent;
  const std::vector<double>& r = poses[bone].rotation;
  const bool straight = std::abs(r[0]) < 1e-4 && std::abs(r[1]) < 1e-4 && std::abs(r[2]) < 1e-4;
  if (parent >= 0 && AlongChild(parent, bones, poses) == bone && straight) lo = std::max(lo, 0.0);
  const dvec3 center((e.lo.x + e.hi.x) / 2, (lo + hi) / 2, (e.lo.z + e.hi.z) / 2);

  Json fields = Json::object();
  fields["center"] = SizeVec(center);
  if (shape == Shape::Box) {
    fields["size"] = SizeVec({e.hi.x - e.lo.x, hi - lo, e.hi.z - e.lo.z});
    return Json::object({{"type", "BoxCollider"}, {"fields", fields}});
  }
  const double radius = ((e.hi.x - e.lo.x) + (e.hi.z - e.lo.z)) / 4;
  fields["radius"] = Size(radius);
  fields["height"] = Size(std::max(hi - lo, 2 * radius));
  fields["direction"] = 1;
  return Json::object({{"type", "CapsuleCollider"}, {"fields", fields}});
}

/// Nearest ancestor of a bone that carries a body, or -1.
int BodyAncestor(int bone, const std::vector<BoneDef>& bones, const std::vector<RagdollBoneDef>& rag) {
  for (int p = bones[bone].parent; p >= 0; p = bones[p].parent)
    if (rag[p].mass > 0) return p;
  return -1;
}

Json Limit(double degrees) { return Json::object({{"limit", Dec(degrees)}}); }

/// The bone with its body, collider and joint, and its child bones.
Json RagdollNode(int bone, const std::vector<BoneDef>& bones, const std::vector<PartDef>& parts,
                 const std::vector<BonePose>& poses, const std::vector<RagdollBoneDef>& rag) {
  const RagdollBoneDef& def = rag[bone];
  Json node = Json::object();
  node["name"] = bones[bone].name;
  node["layer"] = "RagdollParts";
  node["transform"] = TransformOf(poses[bone]);
  Json components = Json::array();
  if (def.mass > 0) {
    components.push_back(Json::object({{"type", "Rigidbody"},
                                       {"fields", Json::object({{"mass", Dec(def.mass)},
                                                                {"drag", 0.05},
                                                                {"angularDrag", 0.5},
                                                                {"isKinematic", true},
                                                                {"collisionDetectionMode", 1}})}}));
  }
  if (def.shape != Shape::None) components.push_back(ColliderOf(bone, def.shape, bones, parts, poses));
  if (def.mass > 0) {
    if (const int to = BodyAncestor(bone, bones, rag); to >= 0) {
      Json fields = Json::object();
      fields["connectedBody"] = PathRef(PathOf(to, bones));
      fields["anchor"] = Vec({0, 0, 0});
      fields["axis"] = Vec(def.axis);
      fields["swingAxis"] = Vec(def.swingAxis);
      fields["lowTwistLimit"] = Limit(def.lowTwist);
      fields["highTwistLimit"] = Limit(def.highTwist);
      fields["swing1Limit"] = Limit(def.swing1);
      fields["swing2Limit"] = Limit(def.swing2);
      components.push_back(Json::object({{"type", "CharacterJoint"}, {"fields", fields}}));
    }
  }
  node["components"] = components;
  Json children = Json::array();
  for (int c = 0; c < kBoneCount; ++c)
    if (bones[c].parent == bone) children.push_back(RagdollNode(c, bones, parts, poses, rag));
  if (!children.empty()) node["children"] = children;
  return node;
}

/// The animated skeleton: bones with their bind pose and nothing else.
Json SkeletonNode(int bone, const std::vector<BoneDef>& bones, const std::vector<BonePose>& poses) {
  Json node = Json::object();
  node["name"] = bones[bone].name;
  node["transform"] = TransformOf(poses[bone]);
  Json children = Json::array();
  for (int c = 0; c < kBoneCount; ++c)
    if (bones[c].parent == bone) children.push_back(SkeletonNode(c, bones, poses));
  if (!children.empty()) node["children"] = children;
  return node;
}

/// HumanoidRagdoll: the bones under the root, each a body jointed to its parent's.
Json BuildRagdollTemplate(const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  const std::vector<BonePose> poses = BindPoses(bones);
  Json root = Json::object();
  root["name"] = std::string(v.name) + "Ragdoll";
  root["layer"] = "RagdollParts";
  root["children"] = Json::array({RagdollNode(kHips, bones, MakeParts(v), poses, MakeRagdoll())});
  return root;
}

/// HumanoidCharacter: the model's hierarchy with its skin, and the link to a ragdoll made at creation.
Json BuildCharacterTemplate() {
  const std::vector<BoneDef> bones = MakeSkeleton(kBase);
  const std::vector<BonePose> poses = BindPoses(bones);
  const std::string top = "Humanoid/";

  Json boneRefs = Json::array();  // in the skin's joint order, which is the bone order
  for (int b = 0; b < kBoneCount; ++b) boneRefs.push_back(PathRef(top + PathOf(b, bones)));
  Json skin = Json::object();
  skin["sharedMesh"] = "@Models/Humanoid";
  skin["bones"] = boneRefs;
  skin["rootBone"] = PathRef(top + PathOf(kHips, bones));
  Json body = Json::object();
  body["name"] = "HumanoidBody";
  body["components"] = Json::array({Json::object({{"type", "SkinnedMeshRenderer"}, {"fields", skin}})});

  Json model = Json::object();
  model["name"] = "Humanoid";
  model["children"] = Json::array({SkeletonNode(kHips, bones, poses), body});

  Json link = Json::object();
  link["RagdollPrefab"] = "@Templates/HumanoidRagdoll";
  link["RagdollRootBonePath"] = PathOf(kHips, bones);
  link["AnimatorRootBone"] = PathRef(top + PathOf(kHips, bones));
  link["DisableCollidersWhenKinematic"] = true;

  Json root = Json::object();
  root["name"] = "HumanoidCharacter";
  root["components"] = Json::array({Json::object({{"type", "CharacterRagdollPhysics"}, {"fields", link}})});
  root["children"] = Json::array({model});
  return root;
}

/// The NPC kinds: the base body made broad, slim, heavy, hunched or horned, and coloured after the kind.
std::vector<Variant> MakeKinds() {
  std::vector<Variant> kinds;
  auto add = [&](const char* name, double torso, double width, double depth, double arm, double head, double limb,
                 double body, double hunch, bool horns, std::array<double, 4> skin, std::array<double, 4> clothes) {
    kinds.push_back({name, torso, width, depth, arm, head, limb, body, hunch, horns, skin, clothes});
  };
  add("VosselYellow", 1.0, 1.0, 1.0, 1.0, 1.0, 1.02, 1.02, 0, false, {0.86, 0.66, 0.52, 1}, {0.93, 0.78, 0.12, 1});
  add("VosselGreen", 1.0, 1.0, 1.0, 1.0, 1.0, 1.02, 1.02, 0, false, {0.86, 0.66, 0.52, 1}, {0.2, 0.62, 0.25, 1});
  add("YellowGirl", 0.95, 0.85, 0.9, 0.94, 1.04, 0.82, 0.86, 0, false, {0.93, 0.76, 0.64, 1}, {1.0, 0.86, 0.3, 1});
  add("HazmatQuibbet", 1.0, 1.08, 1.1, 1.0, 1.12, 1.15, 1.14, 0, false, {0.25, 0.25, 0.27, 1}, {0.95, 0.52, 0.08, 1});
  add("BikerQuibbet", 1.02, 1.1, 1.05, 1.02, 1.0, 1.12, 1.1, 0, false, {0.78, 0.58, 0.44, 1}, {0.1, 0.1, 0.11, 1});
  add("BusinessQuibbet", 1.03, 0.97, 0.95, 1.0, 0.98, 0.95, 0.97, 0, false, {0.9, 0.72, 0.6, 1}, {0.24, 0.26, 0.3, 1});
  add("ZombieOstrelle", 0.96, 0.95, 0.95, 1.06, 1.0, 0.88, 0.9, 0.12, false, {0.55, 0.63, 0.5, 1}, {0.36, 0.3, 0.24, 1});
  add("BarbarianGiant", 1.15, 1.25, 1.15, 1.12, 0.95, 1.35, 1.3, 0, false, {0.8, 0.6, 0.44, 1}, {0.45, 0.3, 0.15, 1});
  add("Big_Ork", 0.98, 1.3, 1.3, 1.05, 1.1, 1.4, 1.4, 0.04, false, {0.32, 0.55, 0.2, 1}, {0.3, 0.22, 0.14, 1});
  add("MutantGuy", 1.08, 1.15, 1.05, 1.25, 0.86, 1.25, 1.15, 0.05, false, {0.62, 0.46, 0.62, 1}, {0.3, 0.36, 0.2, 1});
  add("RedDemon", 1.08, 1.1, 1.0, 1.05, 1.0, 1.05, 1.05, 0, true, {0.76, 0.12, 0.1, 1}, {0.13, 0.05, 0.05, 1});
  return kinds;
}

/// Named empty child at a bone, where a held item or an arrow goes.
Json AttachPoint(const std::string& name) {
  Json node = Json::object();
  node["name"] = name;
  node["transform"] = Json::object({{"position", Vec({0, 0.08, 0})}});
  return node;
}

/// The skeleton with the attachment points under the hands: the right hand holds hand strikes, blades,
/// fire arms and staffs and keeps the arrow; the left hand holds the bow.
Json NpcSkeletonNode(int bone, const std::vector<BoneDef>& bones, const std::vector<BonePose>& poses) {
  Json node = Json::object();
  node["name"] = bones[bone].name;
  node["transform"] = TransformOf(poses[bone]);
  Json children = Json::array();
  for (int c = 0; c < kBoneCount; ++c)
    if (bones[c].parent == bone) children.push_back(NpcSkeletonNode(c, bones, poses));
  if (bone == kRightHand)
    for (const char* point : {"Hand", "SteelArms", "FireArms", "MagicStaff", "ArrowContainer"})
      children.push_back(AttachPoint(point));
  if (bone == kLeftHand) children.push_back(AttachPoint("Bows"));
  if (!children.empty()) node["children"] = children;
  return node;
}

/// A UI box: a RectTransform of `size` at `at` from the parent's centre.
Json UiBox(double w, double h, double x = 0, double y = 0) {
  return Json::object({{"type", "RectTransform"},
                       {"fields", Json::object({{"anchoredPosition", Json::array({Dec(x), Dec(y)})},
                                                {"sizeDelta", Json::array({Dec(w), Dec(h)})}})}});
}

Json Colour(double r, double g, double b, double a = 1) { return Json::array({Dec(r), Dec(g), Dec(b), Dec(a)}); }

/// The blood burst of a hit, at chest height; the controller emits it, so it neither plays nor streams.
// The climbing controller's settings for a body `height` tall: what it may climb and how each move ends.
Json ClimbingComponent(double height) {
  const double k = height / 1.78;
  auto move = [](const char* state, double fade) {
    return Json::object({{"stateName", state}, {"layer", 0}, {"timeOffset", 0}, {"transitionDuration", fade}});
  };
  Json f = Json::object();
  f["_wallAngleMax"] = 45;
  f["_groundAngleMax"] = 30;
  f["_layerMaskClimb"] = 1;  // Default
  f["_overpassHeight"] = Dec(2.2 * k);
  f["_hangHeight"] = Dec(2.0 * k);
  f["_climbUpHeight"] = Dec(1.2 * k);
  f["_vaultHeight"] = Dec(0.6 * k);
  f["_stepHeight"] = Dec(0.25 * k);
  f["_endOffset"] = Vec({0, 0, 0.4 * k});
  f["_hangOffset"] = Vec({0, -1.95 * k, -0.3 * k});
  f["_climbOriginDown"] = Vec({0, 3.0 * k, 0.7 * k});
  f["_standToFreeHandSetting"] = move("StandToFreeHang", 0.1);
  f["_climbUpSetting"] = move("ClimbUp", 0.1);
  f["_vaultSetting"] = move("Vault", 0.1);
  f["_stepUpSetting"] = move("StepUp", 0.1);
  f["_climbTimeout"] = 5;
  return Json::object({{"type", "Comp_CharacterController"}, {"fields", f}});
}

Json BloodNode(double height) {
  Json main = Json::object({{"duration", 1}, {"loop", false}, {"startLifetime", 0.6}, {"startSpeed", 2},
                            {"startSize", 0.06}, {"startColor", Colour(0.6, 0.03, 0.03)}, {"gravityModifier", 1},
                            {"maxParticles", 100}, {"simulationSpace", 1}, {"playOnAwake", false}});
  Json fields = Json::object({{"main", main},
                              {"emission", Json::object({{"rateOverTime", 0}})},
                              {"shape", Json::object({{"shapeType", 0}, {"radius", 0.1}})}});
  Json node = Json::object();
  node["name"] = "Blood";
  node["transform"] = Json::object({{"position", Vec({0, height * 0.7, 0})}});
  node["components"] = Json::array({Json::object({{"type", "ParticleSystem"}, {"fields", fields}})});
  return node;
}

/// The world-space health bar over the head: a canvas 100 x 12 units at 1/100 scale, the bar's root
/// "UI" (hidden until a hit) with a red slider fill on a dark back.
Json HealthBarNode(double height) {
  Json fill = Json::object();
  fill["name"] = "Fill";
  fill["layer"] = "UI";
  fill["components"] = Json::array({UiBox(96, 8), Json::object({{"type", "Image"}, {"fields", Json::object({{"color", Colour(0.85, 0.1, 0.1)}, {"raycastTarget", false}})}})});
  Json slider = Json::object();
  slider["name"] = "Slider";
  slider["layer"] = "UI";
  slider["components"] = Json::array(
      {UiBox(96, 8), Json::object({{"type", "Slider"},
                                   {"fields", Json::object({{"interactable", false}, {"value", 1},
                                                            {"fillRect", PathRef("HealthBar/UI/Slider/Fill")}})}})});
  slider["children"] = Json::array({fill});
  Json ui = Json::object();
  ui["name"] = "UI";
  ui["layer"] = "UI";
  ui["active"] = false;
  ui["components"] = Json::array({UiBox(100, 12), Json::object({{"type", "Image"}, {"fields", Json::object({{"color", Colour(0.1, 0.1, 0.1, 0.8)}, {"raycastTarget", false}})}})});
  ui["children"] = Json::array({slider});
  Json bar = Json::object();
  bar["name"] = "HealthBar";
  bar["layer"] = "UI";
  bar["transform"] = Json::object({{"position", Vec({0, height + 0.3, 0})}, {"scale", Vec({0.01, 0.01, 0.01})}});
  bar["components"] = Json::array(
      {Json::object({{"type", "Canvas"}, {"fields", Json::object({{"renderMode", "WorldSpace"}})}}),
       Json::object({{"type", "HealthBar"},
                     {"fields", Json::object({{"UI_health", PathRef("HealthBar/UI")}, {"slider", PathRef("HealthBar/UI/Slider")}})}})});
  bar["children"] = Json::array({ui});
  return bar;
}

/// The command panel beside the NPC: a world-space canvas whose "Content" holds one button per command,
/// each bound to the panel's method of the same name.
Json PanelNode(double height) {
  Json buttons = Json::array();
  const char* commands[] = {"MoveForward", "Attack", "Stop", "DeleteItem", "PlayByNPC"};
  for (int i = 0; i < 5; ++i) {
    Json call = Json::object({{"target", PathRef("Panel")}, {"component", "NPCControllerUI"}, {"method", commands[i]}});
    Json button = Json::object();
    button["name"] = commands[i];
    button["layer"] = "UI";
    button["components"] = Json::array(
        {UiBox(90, 24, 0, 56 - 28 * i),
         Json::object({{"type", "Image"}, {"fields", Json::object({{"color", Colour(0.2, 0.45, 0.8, 0.9)}})}}),
         Json::object({{"type", "Button"}, {"fields", Json::object({{"onClick", Json::object({{"calls", Json::array({call})}})}})}})});
    buttons.push_back(button);
  }
  Json content = Json::object();
  content["name"] = "Content";
  content["active"] = false;
  content["layer"] = "UI";
  content["components"] = Json::array({UiBox(100, 140)});
  content["children"] = buttons;
  Json panel = Json::object();
  panel["name"] = "Panel";
  panel["layer"] = "UI";
  panel["transform"] = Json::object({{"position", Vec({0.9, height * 0.6, 0})}, {"scale", Vec({0.01, 0.01, 0.01})}});
  panel["components"] = Json::array(
      {Json::object({{"type", "Canvas"}, {"fields", Json::object({{"renderMode", "WorldSpace"}})}}),
       Json::object({{"type", "NPCControllerUI"}, {"fields", Json::object({{"content", PathRef("Panel/Content")}})}})});
  panel["children"] = Json::array({content});
  return panel;
}

/// A part an NPC can lose: the bone it is cut at and the bones whose mesh rides on it (a hand on its
/// forearm, the chest and neck on the spine), which its selection box covers too.
struct CutPart {
  int bone;
  std::vector<int> riders;
};

/// The ten parts the NPC's bridge tracks, in its order.
std::vector<CutPart> CutParts() {
  return {{kHead, {}},           {kLeftUpperArm, {}},  {kLeftLowerArm, {kLeftHand}},   {kRightUpperArm, {}},
          {kRightLowerArm, {kRightHand}}, {kLeftUpperLeg, {}}, {kLeftLowerLeg, {kLeftFoot}}, {kRightUpperLeg, {}},
          {kRightLowerLeg, {kRightFoot}}, {kSpine, {kChest, kNeck}}};
}

/// Box around the main mesh parts of a cut part's bones, in the cut bone's engine-space bind frame,
/// grown by a centimetre so triangles at its rim are taken.
Extent CutExtent(const CutPart& cut, const std::vector<BoneDef>& bones, const std::vector<PartDef>& parts,
                 const std::vector<BonePose>& poses) {
  Extent e;
  const dmat4 toBone = glm::inverse(poses[cut.bone].world);
  std::vector<int> covered = cut.riders;
  covered.insert(covered.begin(), cut.bone);
  for (int bone : covered)
    for (const PartDef& part : parts) {
      if (part.bone != bone) continue;
      Primitive prim;
      BuildPart(part, bones, prim);
      for (const dvec3& p : prim.positions) {
        const dvec3 q = Mirror(dvec3(toBone * glm::dvec4(p, 1.0)));
        e.lo = glm::min(e.lo, q);
        e.hi = glm::max(e.hi, q);
      }
    }
  e.lo -= dvec3(0.01);
  e.hi += dvec3(0.01);
  return e;
}

/// Fragment definitions of one body: the root (the whole model, at the visual's own object) and the ten
/// parts, their bones found by `prefix` + the bone path. The animated body shows a stump where a part
/// left; the parts body bleeds from the piece.
Json FragmentList(const Variant& v, const std::string& prefix, bool original) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  const std::vector<BonePose> poses = BindPoses(bones);
  const std::vector<PartDef> parts = MakeParts(v);
  Json list = Json::array();
  list.push_back(Json::object({{"Name", "ROOT"}, {"color", Colour(0, 0, 0, 1)}}));
  for (const CutPart& cut : CutParts()) {
    const Extent e = CutExtent(cut, bones, parts, poses);
    Json f = Json::object();
    f["Name"] = bones[cut.bone].name;
    f["bone"] = PathRef(prefix + PathOf(cut.bone, bones));
    f["Position"] = Vec((e.lo + e.hi) * 0.5);
    f["Size"] = SizeVec(e.hi - e.lo);
    if (original) {
      f["BoneParentEffect"] = "@Templates/BloodStump";
      const std::vector<double>& t = poses[cut.bone].translation;  // the joint, in the parent's frame
      f["BoneParentEffectPosition"] = Vec(Mirror({t[0], t[1], t[2]}));
      f["BoneParentEffectSize"] = Vec({1, 1, 1});
    } else {
      f["BoneEffect"] = "@Templates/BloodStump";
      f["BoneEffectSize"] = Vec({1, 1, 1});
    }
    list.push_back(f);
  }
  return list;
}

/// The animated body's dismemberment visual: it hides a cut-off part and leaves a stump.
Json OriginalVisual(const Variant& v, const std::string& top) {
  return Json::object(
      {{"type", "RagdollDismembermentVisual"}, {"fields", Json::object({{"Fragments", FragmentList(v, top, true)}})}});
}

/// Turns a kind's ragdoll into its parts body: a skin on the ragdoll's bones, the visual that cuts it,
/// a level-of-detail group whose level 0 takes every piece of the skin ("...0"), and a joint watcher
/// on each jointed bone of a part.
void AddPartsBody(Json& ragdoll, const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  const std::string kind = v.name;
  const std::string skinName = kind + "Parts0";
  Json boneRefs = Json::array();
  for (int b = 0; b < kBoneCount; ++b) boneRefs.push_back(PathRef(PathOf(b, bones)));
  Json skin = Json::object();
  skin["sharedMesh"] = "@Models/" + kind;
  skin["bones"] = boneRefs;
  skin["rootBone"] = PathRef(PathOf(kHips, bones));
  Json skinObject = Json::object();
  skinObject["name"] = skinName;
  skinObject["layer"] = "RagdollParts";
  skinObject["components"] = Json::array({Json::object({{"type", "SkinnedMeshRenderer"}, {"fields", skin}})});
  ragdoll["children"].push_back(skinObject);

  Json lod = Json::object({{"screenRelativeTransitionHeight", 0.01}, {"fadeTransitionWidth", 0},
                           {"renderers", Json::array({PathRef(skinName)})}});
  ragdoll["components"] = Json::array(
      {Json::object({{"type", "RagdollDismembermentVisual"}, {"fields", Json::object({{"Fragments", FragmentList(v, "", false)}})}}),
       Json::object({{"type", "LODGroup"}, {"fields", Json::object({{"lods", Json::array({lod})}})}})});

  std::set<std::string> watched;
  for (const CutPart& cut : CutParts()) watched.insert(bones[cut.bone].name);
  std::function<void(Json&)> watch = [&](Json& node) {
    if (watched.count(node.value("name", std::string())) && node.contains("components")) {
      bool jointed = false;
      for (const Json& c : node["components"]) jointed = jointed || c.value("type", std::string()) == "CharacterJoint";
      if (jointed) node["components"].push_back(Json::object({{"type", "JointDismemberPhysics"}}));
    }
    if (node.contains("children"))
      for (Json& child : node["children"]) watch(child);
  };
  for (Json& child : ragdoll["children"]) watch(child);
}

/// The stump's blood: a short burst that plays where it is made.
Json BuildBloodStumpTemplate() {
  Json main = Json::object({{"duration", 0.5}, {"loop", false}, {"startLifetime", 0.5}, {"startSpeed", 1},
                            {"startSize", 0.04}, {"startColor", Colour(0.6, 0.03, 0.03)}, {"gravityModifier", 1},
                            {"maxParticles", 50}, {"simulationSpace", 1}, {"playOnAwake", true}});
  Json fields = Json::object({{"main", main},
                              {"emission", Json::object({{"rateOverTime", 60}})},
                              {"shape", Json::object({{"shapeType", 0}, {"radius", 0.05}})}});
  Json root = Json::object();
  root["name"] = "BloodStump";
  root["components"] = Json::array({Json::object({{"type", "ParticleSystem"}, {"fields", fields}})});
  return root;
}

/// Puts a node and everything below it on `layer`, and makes their joints' body paths start at `at`.
void Relocate(Json& node, const std::string& layer, const std::string& at) {
  node["layer"] = layer;
  if (auto it = node.find("components"); it != node.end())
    for (Json& c : *it)
      if (auto f = c.find("fields"); f != c.end() && f->contains("connectedBody"))
        (*f)["connectedBody"] = PathRef(at + (*f)["connectedBody"]["path"].get<std::string>());
  if (auto it = node.find("children"); it != node.end())
    for (Json& child : *it) Relocate(child, layer, at);
}

/// The procedural ragdoll's dummy: the kind's bodies and joints once more, on "RagdollDummy", as the
/// "Dummy" child of "Dismember". It follows the animated skeleton kinematically while the NPC stands.
Json DummyNode(const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  Json hips = RagdollNode(kHips, bones, MakeParts(v), BindPoses(bones), MakeRagdoll());
  Json dummy = Json::object();
  dummy["name"] = "Dummy";
  dummy["children"] = Json::array({hips});
  Relocate(dummy, "RagdollDummy", "Dismember/Dummy/");
  return dummy;
}

/// The procedural ragdoll on the NPC's root: the animated skeleton, the dummy under "Dismember", the
/// body's animator, and the spine and head the get-up reads.
Json ProceduralRagdollComponent(const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  Json spine = Json::array();
  for (int b : {kHips, kSpine, kChest}) spine.push_back(bones[b].name);
  Json fields = Json::object();
  fields["animatedRoot"] = PathRef("Humanoid/" + PathOf(kHips, bones));
  fields["dummyRoot"] = PathRef("Dismember/Dummy");
  fields["animator"] = PathRef("");
  fields["spineBones"] = spine;
  fields["headBone"] = bones[kHead].name;
  return Json::object({{"type", "ProceduralRagdoll"}, {"fields", fields}});
}

/// An NPC kind: its animated body (skeleton and the skin named after the kind under "Skins"), the ragdoll
/// made at creation under "Dismember", and on the root the animator, the driver, the navigation agent,
/// the capsule mover, a trigger capsule for pick-ups, the voice, the controller with its item mounts and
/// the NPC's other parts (input state, motor, dismemberment bridge, push and get-up, procedural ragdoll);
/// beside the body its blood burst, the health bar over its head and its command panel.
Json BuildNpcTemplate(const Variant& v) {
  const std::vector<BoneDef> bones = MakeSkeleton(v);
  const std::vector<BonePose> poses = BindPoses(bones);
  const std::string top = "Humanoid/";
  const std::string kind = v.name;

  // Capsule and agent fit the body: up to the top of the head, as wide as the shoulders and hips.
  double height = 0, halfWidth = 0;
  for (const PartDef& part : MakeParts(v)) {
    height = std::max({height, part.start.y + part.r0, part.end.y + part.r1});
    if (part.bone <= kChest) halfWidth = std::max(halfWidth, std::max(part.r0, part.r1) * part.su);
  }
  const double radius = std::round(std::max(0.25, halfWidth + 0.06) * 100) / 100;
  height = std::round(height * 100) / 100;
  const dvec3 center(0, height / 2, 0);

  Json boneRefs = Json::array();
  for (int b = 0; b < kBoneCount; ++b) boneRefs.push_back(PathRef(top + PathOf(b, bones)));
  Json skin = Json::object();
  skin["sharedMesh"] = "@Models/" + kind;
  skin["bones"] = boneRefs;
  skin["rootBone"] = PathRef(top + PathOf(kHips, bones));
  Json skinObject = Json::object();
  skinObject["name"] = kind;
  skinObject["components"] = Json::array({Json::object({{"type", "SkinnedMeshRenderer"}, {"fields", skin}})});
  Json skins = Json::object();
  skins["name"] = "Skins";
  skins["children"] = Json::array({skinObject});

  Json body = Json::object();
  body["name"] = "Humanoid";
  body["components"] = Json::array({OriginalVisual(v, top)});
  body["children"] = Json::array({NpcSkeletonNode(kHips, bones, poses), skins});

  Json link = Json::object();
  link["RagdollPrefab"] = "@Templates/" + kind + "Ragdoll";
  link["RagdollRootBonePath"] = PathOf(kHips, bones);
  link["AnimatorRootBone"] = PathRef(top + PathOf(kHips, bones));
  link["DisableCollidersWhenKinematic"] = true;
  Json dismember = Json::object();
  dismember["name"] = "Dismember";
  dismember["components"] = Json::array({Json::object({{"type", "CharacterRagdollPhysics"}, {"fields", link}})});
  dismember["children"] = Json::array({DummyNode(v)});

  Json components = Json::array();
  components.push_back(Json::object(
      {{"type", "Animator"},
       {"fields", Json::object({{"runtimeAnimatorController", "@Animations/Humanoid"}, {"applyRootMotion", false}})}}));
  components.push_back(Json::object(
      {{"type", "PlayerAnimator"},
       {"fields", Json::object({{"rightHand", PathRef(top + PathOf(kRightHand, bones))},
                                {"leftHand", PathRef(top + PathOf(kLeftHand, bones))}})}}));
  components.push_back(Json::object({{"type", "NavMeshAgent"},
                                     {"fields", Json::object({{"speed", 0.9},
                                                              {"angularSpeed", 240},
                                                              {"acceleration", 8},
                                                              {"stoppingDistance", 0.2},
                                                              {"radius", Dec(radius)},
                                                              {"height", Dec(height)}})}}));
  components.push_back(Json::object({{"type", "CharacterController"},
                                     {"fields", Json::object({{"center", Vec(center)},
                                                              {"radius", Dec(radius)},
                                                              {"height", Dec(height)},
                                                              {"stepOffset", 0.3},
                                                              {"slopeLimit", 45}})}}));
  components.push_back(Json::object({{"type", "CapsuleCollider"},
                                     {"fields", Json::object({{"isTrigger", true},
                                                              {"center", Vec(center)},
                                                              {"radius", Dec(radius + 0.1)},
                                                              {"height", Dec(height + 0.1)},
                                                              {"direction", 1}})}}));
  components.push_back(Json::object(
      {{"type", "AudioSource"},
       {"fields", Json::object({{"outputAudioMixerGroup", Json::object({{"mixer", "@Sounds/Mixer"}, {"group", "Effects"}})},
                                {"playOnAwake", false},
                                {"spatialBlend", 1}})}}));

  // The held item's mounts, by category, in the order the attachment points are listed.
  Json categories = Json::array();
  Json mounts = Json::array();
  for (const auto& [category, bone] : {std::pair{"Hand", kRightHand}, {"SteelArms", kRightHand},
                                       {"FireArms", kRightHand}, {"MagicStaff", kRightHand}, {"Bows", kLeftHand}}) {
    categories.push_back(category);
    mounts.push_back(PathRef(top + PathOf(bone, bones) + "/" + category));
  }
  Json controller = Json::object();
  controller["blood"] = PathRef("Blood");
  controller["skins"] = PathRef(top + "Skins");
  controller["equipParentCategory"] = categories;
  controller["equipParent"] = mounts;
  controller["allowHitDismember"] = true;
  components.push_back(Json::object({{"type", "NPCController"}, {"fields", controller}}));
  components.push_back(Json::object({{"type", "NPCBrevantInputs"}}));
  // The motor stands on the level's floors and turns the camera target the rig follows.
  const int groundLayers = (1 << 0) | (1 << 12) | (1 << 14) | (1 << 15);  // Default, Ground, terrain, Plane
  components.push_back(Json::object(
      {{"type", "NPCThirdPersonController"},
       {"fields", Json::object({{"GroundLayers", groundLayers}, {"cameraTarget", PathRef("CameraTarget")}})}}));
  for (const char* part : {"NPCRagdollDismember", "RagdollPushAndGetUp"})
    components.push_back(Json::object({{"type", part}}));
  components.push_back(ProceduralRagdollComponent(v));
  // Climbing while steered: the move states' events come through the curator; heights scale with the body.
  components.push_back(Json::object({{"type", "Comp_SMBEventCurrator"}}));
  components.push_back(ClimbingComponent(height));

  // Off "Default", so rays that look for the ground (the spawn placement, the height queries) pass the body.
  Json root = Json::object();
  root["name"] = kind;
  root["layer"] = "RagdollDummy";
  root["components"] = components;
  Json cameraTarget = Json::object();
  cameraTarget["name"] = "CameraTarget";
  cameraTarget["transform"] = Json::object({{"position", Vec({0, height * 0.8, 0})}});
  root["children"] =
      Json::array({body, dismember, BloodNode(height), HealthBarNode(height), PanelNode(height), cameraTarget});
  return root;
}

using content_tools::WriteText;

std::string Format(const Json& v) { return content_tools::FormatContentJson(v); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: humanoid_gen <content folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir / "Models", ec);
  fs::create_directories(dir / "Templates", ec);

  std::vector<Variant> bodies = MakeKinds();
  bodies.insert(bodies.begin(), kBase);
  std::vector<std::pair<std::string, Json>> templates = {{"HumanoidCharacter.json", BuildCharacterTemplate()},
                                                         {"BloodStump.json", BuildBloodStumpTemplate()}};
  for (const Variant& v : bodies) {
    const fs::path modelFile = dir / "Models" / (std::string(v.name) + ".gltf");
    const tinygltf::Model model = BuildModel(v);
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToFile(&model, modelFile.string(), /*embedImages=*/true, /*embedBuffers=*/true,
                                   /*prettyPrint=*/true, /*writeBinary=*/false)) {
      std::fprintf(stderr, "humanoid_gen: cannot write %s\n", modelFile.string().c_str());
      return 1;
    }
    Json ragdoll = BuildRagdollTemplate(v);
    if (!v.IsBase()) AddPartsBody(ragdoll, v);
    templates.emplace_back(std::string(v.name) + "Ragdoll.json", ragdoll);
    if (!v.IsBase()) templates.emplace_back(std::string(v.name) + ".json", BuildNpcTemplate(v));
  }
  for (const auto& [name, json] : templates) {
    const fs::path file = dir / "Templates" / name;
    if (!WriteText(file, Format(json) + "\n")) {
      std::fprintf(stderr, "humanoid_gen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
