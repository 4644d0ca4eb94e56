// humanoid_gen <out.gltf>: writes the procedural ragdoll character as one self-contained glTF file.
//
// Frames: the file is glTF (right-handed, y up). The character stands in T-pose facing -z there, so that
// after the engine's import (z negated) it faces +z. In both frames x is unchanged: the character's right
// side is +x and every "Left..." bone sits at -x.
//
// Every number that reaches the file is rounded to a fixed grid, so the output is the same bytes every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <tiny_gltf.h>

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

std::vector<BoneDef> MakeSkeleton() {
  const dquat up(1, 0, 0, 0);
  const dquat toLeft = AxisAngle({0, 0, 1}, 90);    // +y -> -x
  const dquat toRight = AxisAngle({0, 0, 1}, -90);  // +y -> +x
  const dquat toDown = AxisAngle({0, 0, 1}, 180);   // +y -> -y
  const dquat toFront = AxisAngle({1, 0, 0}, -90);  // +y -> -z (the character's front)
  const dvec3 vUp(0, 1, 0), vDown(0, -1, 0), vLeft(-1, 0, 0), vRight(1, 0, 0);
  const double armY = 1.46, shoulderX = 0.17, elbowX = 0.45, wristX = 0.71;
  const double legX = 0.095, hipY = 0.93, kneeY = 0.51, ankleY = 0.09;
  return {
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

std::vector<PartDef> MakeParts() {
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
/// Writes glTF buffers, views and accessors.
class Writer {
 public:
  explicit Writer(tinygltf::Model& model) : model_(model) {
    model_.buffers.emplace_back();
    model_.buffers[0].name = "Humanoid";
  }

  template <class T>
  int Add(const std::vector<T>& data, int componentType, int type, int target, bool normalized = false) {
    std::vector<unsigned char>& bytes = model_.buffers[0].data;
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = data.size() * sizeof(T);
    view.target = target;
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    bytes.insert(bytes.end(), raw, raw + view.byteLength);
    model_.bufferViews.push_back(view);

    tinygltf::Accessor acc;
    acc.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    acc.componentType = componentType;
    acc.type = type;
    acc.normalized = normalized;
    acc.count = data.size() * sizeof(T) / ComponentSize(componentType) / tinygltf::GetNumComponentsInType(type);
    model_.accessors.push_back(acc);
    return static_cast<int>(model_.accessors.size()) - 1;
  }

 private:
  static size_t ComponentSize(int componentType) {
    return static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType)));
  }
  tinygltf::Model& model_;
};

std::vector<float> Flatten(const std::vector<dvec3>& v) {
  std::vector<float> out;
  for (const dvec3& e : v) out.insert(out.end(), {float(e.x), float(e.y), float(e.z)});
  return out;
}

std::vector<double> ToVector(dvec3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

tinygltf::Model BuildModel() {
  const std::vector<BoneDef> bones = MakeSkeleton();
  const std::vector<PartDef> parts = MakeParts();

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "humanoid_gen";
  Writer writer(model);

  // Nodes: 0 "Humanoid", 1..17 bones, 18 the skinned mesh.
  tinygltf::Node top;
  top.name = "Humanoid";
  top.children = {1, kBoneCount + 1};
  model.nodes.push_back(top);

  std::vector<dmat4> world(kBoneCount);
  for (int b = 0; b < kBoneCount; ++b) {
    const BoneDef& bone = bones[b];
    tinygltf::Node node;
    node.name = bone.name;
    dvec3 t = bone.joint;
    dquat r = bone.worldRotation;
    if (bone.parent >= 0) {
      const dquat inv = glm::inverse(bones[bone.parent].worldRotation);
      t = inv * (bone.joint - bones[bone.parent].joint);
      r = inv * bone.worldRotation;
    }
    // Stored values are the snapped ones, and the bind matrices are built from exactly those.
    node.translation = ToVector(t);
    r = glm::normalize(r);
    if (r.w < 0) r = -r;
    node.rotation = {Snap(r.x), Snap(r.y), Snap(r.z), Snap(r.w)};
    const dquat rs(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]);
    const dmat4 local = glm::translate(dmat4(1.0), dvec3(node.translation[0], node.translation[1], node.translation[2])) *
                        glm::mat4_cast(glm::normalize(rs));
    world[b] = bone.parent >= 0 ? world[bone.parent] * local : local;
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
  const std::array<double, 4> colors[2] = {{0.86, 0.66, 0.52, 1.0}, {0.22, 0.32, 0.55, 1.0}};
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: humanoid_gen <out.gltf>\n");
    return 2;
  }
  const tinygltf::Model model = BuildModel();
  tinygltf::TinyGLTF gltf;
  if (!gltf.WriteGltfSceneToFile(&model, argv[1], /*embedImages=*/true, /*embedBuffers=*/true,
                                 /*prettyPrint=*/true, /*writeBinary=*/false)) {
    std::fprintf(stderr, "humanoid_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
