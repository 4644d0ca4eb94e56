// Writes the crab creature's content into a content folder:
//   Models/CrabQuibbet.gltf              the skinned model: a wide flat shell, two big claws, eight jointed legs
//                                        and two eye stalks, every part bound whole to one bone
//   Templates/CrabQuibbetRagdoll.json    the physical dummy: the same bones with bodies, boxes and joints
//   Templates/CrabQuibbet.json           the creature: animator, root body, agent, audio, the ragdoll kit,
//                                        the brain, the animated skeleton, blood and the health bar
//   Animations/Crab*.clip.json           its clips, and Animations/Crab.controller.json that plays them
// usage: crab_gen <content folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "engine/anim/animation_clip.h"
#include "tools/content_text/content_text.h"
#include "tools/content_text/gltf_buffer_writer.h"

namespace {

using glm::dvec3;
using Json = nlohmann::ordered_json;

// Generates every file of one creature from a single bone list. MakeSkeleton fixes the bone names,
// order and positions; MakeParts hangs boxes on those bones; BuildModel, BuildRagdoll, BuildCrab
// and BuildClip then derive the mesh, the physics dummy, the creature template and the animation
// curves from the same data. A bone's index in that list doubles as its skin joint number, and its
// name forms the paths in templates and clips, so a renamed or reordered bone has to stay
// consistent across all of them. The clip poses are plain functions of time that BuildClip samples
// into keys. main builds the bones first, then the parts, then the outputs, and stops at the first
// file it cannot write.
constexpr double kPi = 3.14159265358979323846;

// The skeleton ---------------------------------------------------------------------------------------------
// Engine space (y up, z forward, x right); every bone's bind rotation is the identity, so a clip's local
// turn of a bone is its turn from the bind pose.

struct Bone {
  // Used to look the bone up in BoneIndex, as a path element in PathOf and, by its prefix, to
  // choose mass and joint axes, so it must be unique and keep prefixes such as "Leg", "Arm" and
  // "Claw".
  std::string name;
  // Index into the same vector, or -1 for the body, which ends the upward walks in WorldOf and
  // PathOf.
  int parent;
  dvec3 local;  // position in the parent bone (the body: in the skeleton's root "Crab")
};

// MakeSkeleton, MakeParts and Legs each rebuild the names LegL1 to LegR4 from this count, so they
// agree only while all three loop over it.
constexpr int kLegsPerSide = 4;
// Height of the body bone above the ground plane. The hips and knees move with it, while the feet
// stay near the ground because MakeParts measures the lower legs down from the knee.
constexpr double kBodyHeight = 0.3;

// Returns 23 bones: seven listed by hand, then an upper leg and a tip for each of the eight legs.
// Each parent stands before its children, and the body must stay at index 0 because BuildRagdoll,
// BuildCrab and BuildClip start from it.
std::vector<Bone> MakeSkeleton() {
  // The third number in each row is the lateral, vertical and forward offset from the parent. The
  // claws name their arms by position (3 and 5), so inserting a row above them means renumbering
  // those parents.
  std::vector<Bone> bones = {{"Body", -1, {0, kBodyHeight, 0}},
                             {"EyeStalkL", 0, {-0.09, 0.1, 0.24}},
                             {"EyeStalkR", 0, {0.09, 0.1, 0.24}},
                             {"ArmL", 0, {-0.3, 0, 0.26}},
                             {"ClawL", 3, {-0.14, 0.02, 0.2}},
                             {"ArmR", 0, {0.3, 0, 0.26}},
                             {"ClawR", 5, {0.14, 0.02, 0.2}}};
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? -1 : 1;
    const char* tag = side == 0 ? "L" : "R";
    for (int i = 0; i < kLegsPerSide; ++i) {
      const std::string name = std::string("Leg") + tag + std::to_string(i + 1);
      // Taken before the push, this is the index the upper leg is about to get, which its tip
      // needs as parent. LegL1 becomes 7 and LegL1Tip becomes 8.
      const int leg = static_cast<int>(bones.size());
      // Leg 0 is the foremost: the hips sit at z 0.17, 0.06, -0.05 and -0.16.
      bones.push_back({name, 0, {s * 0.4, -0.02, 0.17 - 0.11 * i}});
      bones.push_back({name + "Tip", leg, {s * 0.22, 0.08, 0}});
    }
  }
  return bones;
}

// Adds up the offsets from the bone to the body. A plain sum is enough only because no bind pose
// has a rotation. ClawR gives (0, 0.3, 0) + (0.3, 0, 0.26) + (0.14, 0.02, 0.2) = (0.44, 0.32,
// 0.46).
dvec3 WorldOf(int b, const std::vector<Bone>& bones) {
  dvec3 p(0);
  for (int i = b; i >= 0; i = bones[i].parent) p += bones[i].local;
  return p;
}

// Ends the program with status 1 on an unknown name, so callers use the result without a check and
// a misspelt bone in a pose or part stops the run.
int BoneIndex(const std::string& name, const std::vector<Bone>& bones) {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  std::fprintf(stderr, "crab_gen: no bone %s\n", name.c_str());
  std::exit(1);
}

// Builds the path from the body down, such as "Body/LegL1/LegL1Tip". The dummy uses it as it is,
// because the body hangs directly under the template's root; the creature and the clips put
// "Crab/" in front.
std::string PathOf(int b, const std::vector<Bone>& bones) {
  std::string path = bones[b].name;
  for (int p = bones[b].parent; p >= 0; p = bones[p].parent) path = bones[p].name + "/" + path;
  return path;
}

// The parts: boxes in bind-pose world space, each bound whole to one bone ------------------------------------

struct Part {
  int bone;
  // Also the index of the glTF material, so the numbers must match the order of the names and
  // colours in BuildModel.
  int material;  // 0 shell, 1 eyes
  dvec3 center;
  // Perpendicular to each other and holding half the size each, so the corners are center ± u ± v
  // ± w and an axis, once normalised, is a face normal.
  dvec3 u, v, w;  // half-extent axes
};

Part Box(int bone, int material, dvec3 center, dvec3 size) {
  return {bone, material, center, {size.x / 2, 0, 0}, {0, size.y / 2, 0}, {0, 0, size.z / 2}};
}

/// A limb segment from a to b, `thick` across.
Part Segment(int bone, int material, dvec3 a, dvec3 b, double thick) {
  // The ends must differ, since a zero length has no direction to normalise.
  const dvec3 along = b - a;
  const dvec3 u = glm::normalize(along);
  dvec3 side = glm::cross(u, dvec3(0, 0, 1));
  // A segment along z has a zero cross product with the z axis, which could not be normalised;
  // crossing with x gives a usable side direction instead.
  if (glm::length(side) < 1e-6) side = glm::cross(u, dvec3(1, 0, 0));
  const dvec3 v = glm::normalize(side);
  // Already of unit length, because u and v are perpendicular unit vectors.
  const dvec3 w = glm::cross(u, v);
  return {bone, material, (a + b) * 0.5, along * 0.5, v * (thick / 2), w * (thick / 2)};
}

// Places the boxes in world space from the bones' bind positions, so moving a bone moves its parts
// as well. Each bone owns at least one part, and LimbCollider later sizes the physics boxes from
// these same parts.
std::vector<Part> MakeParts(const std::vector<Bone>& bones) {
  auto at = [&](const char* name) { return WorldOf(BoneIndex(name, bones), bones); };
  const int body = BoneIndex("Body", bones);
  std::vector<Part> parts = {Box(body, 0, {0, kBodyHeight, -0.02}, {0.86, 0.18, 0.6}),
                             Box(body, 0, {0, kBodyHeight + 0.12, -0.03}, {0.64, 0.07, 0.44}),
                             Box(body, 0, {0, kBodyHeight + 0.02, 0.27}, {0.5, 0.1, 0.08})};
  for (const char* stalk : {"EyeStalkL", "EyeStalkR"}) {
    const int b = BoneIndex(stalk, bones);
    const dvec3 base = at(stalk);
    // Ends just below the centre of the eye box that follows, so the stalk runs into the eye and
    // no gap shows between them.
    parts.push_back(Segment(b, 0, base, base + dvec3(0, 0.15, 0.02), 0.035));
    parts.push_back(Box(b, 1, base + dvec3(0, 0.17, 0.02), {0.075, 0.075, 0.075}));
  }
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? -1 : 1;
    const std::string tag = side == 0 ? "L" : "R";
    const int arm = BoneIndex("Arm" + tag, bones), claw = BoneIndex("Claw" + tag, bones);
    const dvec3 shoulder = at(("Arm" + tag).c_str()), wrist = at(("Claw" + tag).c_str());
    // Bound to the arm although it ends at the claw's origin. When the claw turns, it pivots about
    // that end, so the two stay joined.
    parts.push_back(Segment(arm, 0, shoulder, wrist, 0.09));
    // A big pincer: the palm, a fixed lower finger and an upper one.
    parts.push_back(Box(claw, 0, wrist + dvec3(s * 0.02, 0, 0.1), {0.2, 0.15, 0.24}));
    parts.push_back(Segment(claw, 0, wrist + dvec3(s * 0.02, 0.04, 0.2), wrist + dvec3(s * 0.01, 0.03, 0.36), 0.07));
    parts.push_back(Segment(claw, 0, wrist + dvec3(s * 0.02, -0.04, 0.2), wrist + dvec3(s * 0.01, -0.02, 0.32), 0.06));
    for (int i = 0; i < kLegsPerSide; ++i) {
      const std::string name = "Leg" + tag + std::to_string(i + 1);
      const int leg = BoneIndex(name, bones), tip = BoneIndex(name + "Tip", bones);
      const dvec3 hip = at(name.c_str()), knee = at((name + "Tip").c_str());
      parts.push_back(Segment(leg, 0, hip, knee, 0.055));
      // The drop is worked out from the knee so that the foot ends at y = 0.01 whatever the body
      // height. With the knee at 0.3 - 0.02 + 0.08 = 0.36, the segment goes down 0.35 while moving
      // 0.14 outward.
      parts.push_back(Segment(tip, 0, knee, knee + dvec3(s * 0.14, -(knee.y - 0.01), 0), 0.045));
    }
  }
  return parts;
}

// The model ------------------------------------------------------------------------------------------------
// glTF is right-handed: a point (x, y, z) is written as (x, y, -z).

dvec3 ToGltf(dvec3 p) { return {p.x, p.y, -p.z}; }

// Rounds to six decimals so that tiny floating-point differences do not change the files. The zero
// test matters because ToGltf negates z and turns 0 into -0, and a value such as -0.0000004 rounds
// to -0 as well; both come out as plain 0.
double Snap(double v) {
  const double r = std::round(v * 1e6) / 1e6;
  return r == 0 ? 0 : r;
}

// Vertex data for one material, kept as parallel arrays: each vertex adds three floats to
// positions and to normals and four entries to joints and to weights. AddPart must extend all four
// together or the attributes fall out of step.
struct Primitive {
  std::vector<float> positions, normals;
  std::vector<uint8_t> joints;
  std::vector<float> weights;
  std::vector<uint16_t> indices;
};

// Appends one box as six separate faces, 24 vertices and 36 indices. Corners are not shared
// between faces, because each face needs its own normal to look flat.
void AddPart(const Part& part, Primitive& prim) {
  const dvec3 axes[3] = {part.u, part.v, part.w};
  for (int a = 0; a < 3; ++a)
    for (int sign = -1; sign <= 1; sign += 2) {
      const dvec3 n = axes[a] * static_cast<double>(sign);
      const dvec3 e1 = axes[(a + 1) % 3], e2 = axes[(a + 2) % 3];
      // The corners run around the face from -e1 -e2 by way of +e1 -e2, so indices 0, 1, 2 and 0,
      // 2, 3 split it along one diagonal.
      const dvec3 corners[4] = {part.center + n - e1 - e2, part.center + n + e1 - e2, part.center + n + e1 + e2,
                                part.center + n - e1 + e2};
      const dvec3 normal = ToGltf(glm::normalize(n));
      // The number of vertices so far, which offsets this face's indices. It has to fit in 16 bits
      // per primitive; the 29 shell parts use 29 x 24 = 696.
      const auto base = static_cast<uint16_t>(prim.positions.size() / 3);
      for (const dvec3& c : corners) {
        const dvec3 g = ToGltf(c);
        for (double x : {g.x, g.y, g.z}) prim.positions.push_back(static_cast<float>(Snap(x)));
        for (double x : {normal.x, normal.y, normal.z}) prim.normals.push_back(static_cast<float>(Snap(x)));
        // The bone index serves directly as the joint number, which holds because BuildModel lists
        // the joints in bone order. The full weight on the first joint makes the box move rigidly
        // with its bone.
        prim.joints.insert(prim.joints.end(), {static_cast<uint8_t>(part.bone), 0, 0, 0});
        prim.weights.insert(prim.weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      // Counter-clockwise seen from outside, in the file's right-handed space.
      const dvec3 g0 = ToGltf(corners[0]), g1 = ToGltf(corners[1]), g2 = ToGltf(corners[2]);
      // The turning direction depends on the sign of the face and is mirrored by the negated z, so
      // it is measured and not assumed. For the +x face of a Box part, the corners turn about +x
      // in engine space but about -x after ToGltf, so the flipped order is used; the -x face keeps
      // the plain one.
      const bool ccw = glm::dot(glm::cross(g1 - g0, g2 - g0), normal) > 0;
      const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
      const uint16_t flipped[6] = {0, 2, 1, 0, 3, 2};
      for (uint16_t i : ccw ? quad : flipped) prim.indices.push_back(static_cast<uint16_t>(base + i));
    }
}

tinygltf::Model BuildModel(const std::vector<Bone>& bones, const std::vector<Part>& parts) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "crab_gen";
  // Creates the model's single buffer and keeps a reference to the model, so every block below
  // must be added through this writer while the model is alive.
  content_tools::GltfBufferWriter writer(model, "CrabQuibbet");
  const int count = static_cast<int>(bones.size());

  // Nodes: 0 "Crab", 1..count the bones, then the skinned mesh.
  tinygltf::Node top;
  top.name = "Crab";
  // Node numbers are fixed here before the nodes exist: 1 is the body and count + 1 (24) is the
  // mesh node. They come true only if the bones are pushed next, in order, and the mesh node right
  // after them.
  top.children = {1, count + 1};
  model.nodes.push_back(top);
  for (int b = 0; b < count; ++b) {
    tinygltf::Node node;
    node.name = bones[b].name;
    const dvec3 t = ToGltf(bones[b].local);
    node.translation = {Snap(t.x), Snap(t.y), Snap(t.z)};
    // Bone c is node c + 1, because node 0 is taken by "Crab".
    for (int c = 0; c < count; ++c)
      if (bones[c].parent == b) node.children.push_back(c + 1);
    model.nodes.push_back(node);
  }

  tinygltf::Skin skin;
  skin.name = "CrabSkin";
  skin.skeleton = 1;
  std::vector<float> inverseBind;
  for (int b = 0; b < count; ++b) {
    // Pushing the joints in bone order makes joint b equal bone b, the numbering that AddPart
    // writes into the vertices and BuildCrab repeats in its bone list.
    skin.joints.push_back(b + 1);
    const dvec3 p = ToGltf(WorldOf(b, bones));
    // Column-major matrix with the translation in the last four numbers. As the bind pose has no
    // rotation, its inverse is just the negated world position: the body at height 0.3 gets -0.3
    // in y.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p.x, -p.y, -p.z, 1};
    for (double x : m) inverseBind.push_back(static_cast<float>(Snap(x)));
  }
  // The target 0 marks this data as neither vertex nor index data.
  skin.inverseBindMatrices = writer.Add(inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);

  const char* names[2] = {"Shell", "Eyes"};
  const std::vector<double> colours[2] = {{0.86, 0.27, 0.12, 1}, {0.06, 0.05, 0.05, 1}};
  // Materials are pushed in index order so that material m is the one primitive m refers to below.
  for (int m = 0; m < 2; ++m) {
    tinygltf::Material mat;
    mat.name = names[m];
    mat.pbrMetallicRoughness.baseColorFactor = colours[m];
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.6;
    model.materials.push_back(mat);
  }

  tinygltf::Mesh mesh;
  mesh.name = "CrabQuibbet";
  // One primitive per material, since a glTF primitive can have only one. Within it the boxes keep
  // the order of MakeParts.
  for (int m = 0; m < 2; ++m) {
    Primitive prim;
    for (const Part& part : parts)
      if (part.material == m) AddPart(part, prim);
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = m;
    const int pos = writer.Add(prim.positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    // glTF requires the bounds of the position accessor. They are taken from the stored floats,
    // after rounding and the change of sign in z, so they match the written data exactly. The
    // index modulo 3 picks the axis.
    std::vector<double> lo(3, 1e9), hi(3, -1e9);
    for (size_t i = 0; i < prim.positions.size(); ++i) {
      lo[i % 3] = std::min(lo[i % 3], static_cast<double>(prim.positions[i]));
      hi[i % 3] = std::max(hi[i % 3], static_cast<double>(prim.positions[i]));
    }
    model.accessors[pos].minValues = lo;
    model.accessors[pos].maxValues = hi;
    p.attributes["POSITION"] = pos;
    p.attributes["NORMAL"] =
        writer.Add(prim.normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["JOINTS_0"] = writer.Add(prim.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["WEIGHTS_0"] =
        writer.Add(prim.weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.indices = writer.Add(prim.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    mesh.primitives.push_back(p);
  }
  model.meshes.push_back(mesh);

  // Has to be the next node pushed after the bones, since "Crab" already lists it as child count +
  // 1.
  tinygltf::Node skinned;
  skinned.name = "CrabBody";
  skinned.mesh = 0;
  skinned.skin = 0;
  model.nodes.push_back(skinned);

  tinygltf::Scene scene;
  scene.name = "CrabQuibbet";
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return model;
}

// Templates --------------------------------------------------------------------------------------------------

Json Vec(dvec3 v) { return Json::array({Snap(v.x), Snap(v.y), Snap(v.z)}); }
// Paths are written from the root of the template they stand in: "Body/..." in the dummy,
// "Crab/Body/..." in the creature.
Json PathRef(const std::string& path) { return Json::object({{"path", path}}); }
// Leaves "fields" out altogether when there are none.
Json Component(const char* type, Json fields) {
  Json c = Json::object({{"type", type}});
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}
Json Colour(double r, double g, double b, double a = 1) { return Json::array({r, g, b, a}); }

/// Bones that get a body in the dummy; eye stalks ride on the body.
bool IsLimb(const Bone& b) { return b.name.rfind("EyeStalk", 0) != 0; }

// Tested by prefix, then by length: "LegL1" has five characters and weighs 0.15, "LegL1Tip" has
// eight and weighs 0.1. This works while leg numbers have one digit, since "LegL10" would already
// count as a tip.
double MassOf(const Bone& b) {
  if (b.name == "Body") return 3;
  if (b.name.rfind("Claw", 0) == 0) return 0.5;
  if (b.name.rfind("Arm", 0) == 0) return 0.3;
  return b.name.size() > 5 ? 0.1 : 0.15;  // a tip, else the upper leg
}

/// The box around a bone's own parts, in the bone's space, a little inside the skin.
Json LimbCollider(int b, const std::vector<Bone>& bones, const std::vector<Part>& parts) {
  // Inverted starting bounds that the first part replaces. A bone without parts would end up with
  // a 0.03 cube at its origin, because the negative size is raised to the minimum and the centre
  // cancels to zero.
  dvec3 lo(1e9), hi(-1e9);
  const dvec3 origin = WorldOf(b, bones);
  for (const Part& p : parts) {
    if (p.bone != b) continue;
    // Half the size of the axis-aligned box around a tilted part: adding the absolute axes gives
    // its greatest reach along x, y and z.
    const dvec3 extent = glm::abs(p.u) + glm::abs(p.v) + glm::abs(p.w);
    lo = glm::min(lo, p.center - extent - origin);
    hi = glm::max(hi, p.center + extent - origin);
  }
  // For the body the bounds are 0.86 x 0.245 x 0.63, so the collider becomes 0.774 x 0.2205 x
  // 0.567. The lower limit of 0.03 keeps any side from becoming too thin.
  const dvec3 size = glm::max((hi - lo) * 0.9, dvec3(0.03));
  return Component("BoxCollider", Json::object({{"center", Vec((lo + hi) * 0.5)}, {"size", Vec(size)}}));
}

// Writes one bone and, by recursion, everything below it. Every bone gets a node, so the hierarchy
// matches the animated skeleton; an eye stalk merely gets an empty component list.
Json DummyNode(int b, const std::vector<Bone>& bones, const std::vector<Part>& parts) {
  const Bone& bone = bones[b];
  Json node = Json::object();
  node["name"] = bone.name;
  node["layer"] = "NonNPC";
  node["transform"] = Json::object({{"position", Vec(bone.local)}});
  Json components = Json::array();
  if (IsLimb(bone)) {
    components.push_back(Component("Rigidbody", Json::object({{"mass", MassOf(bone)},
                                                               {"drag", 0.05},
                                                               {"angularDrag", 0.5},
                                                               {"collisionDetectionMode", 1}})));
    components.push_back(LimbCollider(b, bones, parts));
    // The body has no parent and stays free. Any other limb is joined to its parent, which must
    // itself have a Rigidbody; that holds because limbs hang only from the body, an arm or an
    // upper leg.
    if (bone.parent >= 0) {
      // Legs lift and drop about the crab's length axis and swing a little fore and aft; arms the other way.
      const bool leg = bone.name.rfind("Leg", 0) == 0;
      // The anchor at zero puts the joint at the bone's origin, the point the animation turns it
      // about as well.
      components.push_back(Component(
          "CharacterJoint",
          Json::object({{"connectedBody", PathRef(PathOf(bone.parent, bones))},
                        {"anchor", Vec(dvec3(0))},
                        {"axis", Vec(leg ? dvec3(0, 0, 1) : dvec3(0, 1, 0))},
                        {"swingAxis", Vec(leg ? dvec3(0, 1, 0) : dvec3(1, 0, 0))},
                        {"lowTwistLimit", Json::object({{"limit", -40}})},
                        {"highTwistLimit", Json::object({{"limit", 40}})},
                        {"swing1Limit", Json::object({{"limit", 25}})},
                        {"swing2Limit", Json::object({{"limit", 15}})}})));
    }
  }
  node["components"] = components;
  Json children = Json::array();
  // Scans the whole list for children, so siblings come out in bone order.
  for (int c = 0; c < static_cast<int>(bones.size()); ++c)
    if (bones[c].parent == b) children.push_back(DummyNode(c, bones, parts));
  if (!children.empty()) node["children"] = children;
  return node;
}

Json BuildRagdoll(const std::vector<Bone>& bones, const std::vector<Part>& parts) {
  Json root = Json::object();
  root["name"] = "CrabQuibbetRagdoll";
  root["layer"] = "NonNPC";
  // Starting at bone 0 reaches the whole skeleton, since every other bone descends from the body.
  root["children"] = Json::array({DummyNode(0, bones, parts)});
  return root;
}

// Same names, offsets and nesting as DummyNode but without components: these are the nodes that
// the clip paths and the skin's bone list refer to.
Json SkeletonNode(int b, const std::vector<Bone>& bones) {
  Json node = Json::object();
  node["name"] = bones[b].name;
  node["transform"] = Json::object({{"position", Vec(bones[b].local)}});
  Json children = Json::array();
  for (int c = 0; c < static_cast<int>(bones.size()); ++c)
    if (bones[c].parent == b) children.push_back(SkeletonNode(c, bones));
  if (!children.empty()) node["children"] = children;
  return node;
}

Json UiBox(double w, double h) {
  return Component("RectTransform", Json::object({{"anchoredPosition", Json::array({0, 0})}, {"sizeDelta", Json::array({w, h})}}));
}

// Built from the innermost node outward, because each Json is copied into its parent's children
// and later changes would not reach that copy. The paths repeat the node names from the creature's
// root, so renaming a node means changing its path too.
Json HealthBarNode(double y) {
  Json fill = Json::object({{"name", "Fill"}, {"layer", "UI"}});
  fill["components"] =
      Json::array({UiBox(96, 8), Component("Image", Json::object({{"color", Colour(0.85, 0.1, 0.1)}, {"raycastTarget", false}}))});
  Json slider = Json::object({{"name", "Slider"}, {"layer", "UI"}});
  slider["components"] = Json::array({UiBox(96, 8), Component("Slider", Json::object({{"interactable", false},
                                                                                      {"value", 1},
                                                                                      {"fillRect", PathRef("HealthBar/UI/Slider/Fill")}}))});
  slider["children"] = Json::array({fill});
  // Starts inactive, so the bar stays hidden until something switches this node on.
  Json ui = Json::object({{"name", "UI"}, {"layer", "UI"}, {"active", false}});
  ui["components"] = Json::array(
      {UiBox(100, 12), Component("Image", Json::object({{"color", Colour(0.1, 0.1, 0.1, 0.8)}, {"raycastTarget", false}}))});
  ui["children"] = Json::array({slider});
  Json bar = Json::object({{"name", "HealthBar"}, {"layer", "UI"}});
  // The scale turns layout units into hundredths of a world unit: the 100 x 12 background becomes
  // 1 x 0.12, and the 96 x 8 bar leaves a border of 0.02 on every side.
  bar["transform"] = Json::object({{"position", Vec({0, y, 0})}, {"scale", Vec({0.01, 0.01, 0.01})}});
  bar["components"] =
      Json::array({Component("Canvas", Json::object({{"renderMode", "WorldSpace"}})),
                   Component("HealthBar", Json::object({{"UI_health", PathRef("HealthBar/UI")}, {"slider", PathRef("HealthBar/UI/Slider")}}))});
  bar["children"] = Json::array({ui});
  return bar;
}

// With no looping, no play on awake and an emission rate of 0, nothing appears by itself; the
// particles have to be emitted by whoever holds the "blood" reference.
Json BloodNode() {
  Json main = Json::object({{"duration", 1}, {"loop", false}, {"startLifetime", 0.6}, {"startSpeed", 2},
                            {"startSize", 0.05}, {"startColor", Colour(0.2, 0.45, 0.75)}, {"gravityModifier", 1},
                            {"maxParticles", 60}, {"simulationSpace", 1}, {"playOnAwake", false}});
  Json node = Json::object({{"name", "Blood"}});
  node["transform"] = Json::object({{"position", Vec({0, kBodyHeight + 0.1, 0})}});
  node["components"] = Json::array({Component("ParticleSystem", Json::object({{"main", main},
                                                                              {"emission", Json::object({{"rateOverTime", 0}})},
                                                                              {"shape", Json::object({{"shapeType", 0}, {"radius", 0.1}})}}))});
  return node;
}

Json BuildCrab(const std::vector<Bone>& bones) {
  Json boneRefs = Json::array();  // the skin's joint order is the bone order
  for (int b = 0; b < static_cast<int>(bones.size()); ++b) boneRefs.push_back(PathRef("Crab/" + PathOf(b, bones)));
  Json skinned = Json::object({{"name", "CrabBody"}});
  skinned["components"] = Json::array({Component(
      "SkinnedMeshRenderer",
      Json::object({{"sharedMesh", "@Models/CrabQuibbet"}, {"bones", boneRefs}, {"rootBone", PathRef("Crab/Body")}}))});
  Json skeleton = Json::object({{"name", "Crab"}});
  skeleton["children"] = Json::array({SkeletonNode(0, bones), skinned});

  // The bits add up to 1 + 4096 + 16384 + 32768 = 53249.
  const int groundLayers = (1 << 0) | (1 << 12) | (1 << 14) | (1 << 15);  // Default, Ground, terrain, Plane
  constexpr int kFreezeRotation = (1 << 4) | (1 << 5) | (1 << 6);
  Json components = Json::array();
  components.push_back(Component("Animator", Json::object({{"runtimeAnimatorController", "@Animations/Crab"}, {"applyRootMotion", false}})));
  // The root walks by its velocity on the level plane; the dummy below does the falling.
  components.push_back(Component("Rigidbody", Json::object({{"mass", 4}, {"useGravity", false}, {"constraints", kFreezeRotation}})));
  // Spans y 0.19 to 0.41, around the shell only, leaving the space below it to the legs.
  components.push_back(Component("BoxCollider", Json::object({{"center", Vec({0, kBodyHeight, 0})}, {"size", Vec({0.9, 0.22, 0.62})}})));
  components.push_back(Component("NavMeshAgent", Json::object({{"speed", 1}, {"angularSpeed", 240}, {"acceleration", 8},
                                                                {"stoppingDistance", 0.2}, {"radius", 0.45}, {"height", 0.5}})));
  components.push_back(Component("AudioSource", Json::object({{"outputAudioMixerGroup", Json::object({{"mixer", "@Sounds/Mixer"}, {"group", "Effects"}})},
                                                               {"playOnAwake", false},
                                                               {"spatialBlend", 1}})));
  // The names given here must exist in MakeSkeleton, and the dummy template is the one
  // BuildRagdoll writes from the same bones. With no separate head or spine bone, the body fills
  // both roles.
  components.push_back(Component("ProceduralRagdoll", Json::object({{"animatedRoot", PathRef("Crab/Body")},
                                                                     {"dummyTemplate", "@Templates/CrabQuibbetRagdoll"},
                                                                     {"animator", PathRef("")},
                                                                     {"spineBones", Json::array({"Body"})},
                                                                     {"headBone", "Body"},
                                                                     {"bodyPlan", 1},
                                                                     {"repose", 1}})));
  components.push_back(Component("NPCFredCrab", Json::object({{"TargetAnimator", PathRef("")},
                                                               {"Ragdoll", PathRef("")},
                                                               {"GroundMask", groundLayers},
                                                               {"blood", PathRef("Blood")},
                                                               {"audioSource", PathRef("")},
                                                               {"JumpImpact", Vec({0, 2.5, 5})},
                                                               {"GetUpHelperTorque", Vec({0, 0, 9000})}})));
  Json root = Json::object({{"name", "CrabQuibbet"}, {"layer", "NonNPC"}});
  root["components"] = components;
  root["children"] = Json::array({skeleton, BloodNode(), HealthBarNode(kBodyHeight + 0.55)});
  return root;
}

// Clips --------------------------------------------------------------------------------------------------------

using engine::AnimationClip;
using engine::Quaternion;
using engine::Vector3;

/// A pose: turns (degrees about x, y, z, applied z, x, y) per bone, and the body's lift.
struct Pose {
  // A bone left out gets no rotation curve in the clip. Each pose function sets the same bones at
  // every time, so their curves have a key at every sample.
  std::map<std::string, Vector3> turn;
  // Added to the body's bind height, not a height of its own.
  float lift = 0;
};

struct ClipDef {
  std::string name;  // file "Crab<name without spaces>", state name as given
  float length;
  bool loop;
  // Called with seconds from 0 to length; it must depend on nothing but that time, since BuildClip
  // samples it key by key.
  std::function<Pose(float)> pose;
  std::vector<engine::AnimationEvent> events;
};

// A sine from -1 to 1 whose phase counts whole cycles, not radians: 0.25 starts at the peak and
// 0.5 is the opposite half. Wave(0.5, 2) is a quarter cycle, so 1.
float Wave(float t, float period, float phase = 0) { return std::sin(2 * static_cast<float>(kPi) * (t / period + phase)); }
// Climbs from 0 to 1 between a and b and is clamped outside. Ramp(0.46, 0.42, 0.5) gives 0.5.
float Ramp(float t, float a, float b) { return t <= a ? 0 : (t >= b ? 1 : (t - a) / (b - a)); }

/// Sets every leg: `lift` raises the upper legs (degrees), `bend` folds the tips, `swing` per leg phase.
void Legs(Pose& p, const std::function<Vector3(int side, int index)>& upper, const std::function<Vector3(int, int)>& tip) {
  // Side 0 is left and index 0 the front leg. Both callbacks run once per leg, and their results
  // replace any turn already set for it.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kLegsPerSide; ++i) {
      const std::string name = std::string("Leg") + (side == 0 ? "L" : "R") + std::to_string(i + 1);
      p.turn[name] = upper(side, i);
      p.turn[name + "Tip"] = tip(side, i);
    }
}

/// The z turn that raises a leg of `side` by `deg` (left legs point to -x).
float Raise(int side, float deg) { return side == 0 ? -deg : deg; }

// The returned list drives both the clip files and the controller, so a clip added here is written
// and gets a state without further work. Names must differ even with their spaces removed, or two
// clips would share a file.
std::vector<ClipDef> Clips() {
  std::vector<ClipDef> clips;
  clips.push_back({"Idle", 2, true, [](float t) {
                     Pose p;
                     p.lift = 0.01f * Wave(t, 2);
                     p.turn["ClawL"] = {0, 0, 6 * Wave(t, 2)};
                     // The minus sign and the quarter-cycle phase keep the two claws from moving
                     // as exact mirror images.
                     p.turn["ClawR"] = {0, 0, -6 * Wave(t, 2, 0.25f)};
                     p.turn["EyeStalkL"] = {4 * Wave(t, 1), 0, 5 * Wave(t, 2)};
                     p.turn["EyeStalkR"] = {4 * Wave(t, 1, 0.5f), 0, -5 * Wave(t, 2)};
                     return p;
                   }, {}});
  // Sideways scuttle: alternate legs lift and swing.
  clips.push_back({"Walk", 0.6f, true, [](float t) {
                     Pose p;
                     p.lift = 0.015f * std::abs(Wave(t, 0.6f));
                     Legs(p, [&](int side, int i) {
                            // Neighbouring legs, and the two legs of a left and right pair, run
                            // half a cycle apart: LegL1 and LegR2 move together, LegL2 and LegR1
                            // opposite them.
                            const float ph = (i + side) % 2 == 0 ? 0 : 0.5f;
                            // The raise leads the swing by a quarter cycle, so a leg is up while
                            // it swings from -18 to 18 degrees and, with negative values cut to 0,
                            // down while it swings back.
                            return Vector3(0, 18 * Wave(t, 0.6f, ph), Raise(side, 14 * std::max(0.0f, Wave(t, 0.6f, ph + 0.25f))));
                          },
                          [&](int side, int i) {
                            const float ph = (i + side) % 2 == 0 ? 0 : 0.5f;
                            // Folds against the upper leg at the same moment: at the peak, 14 - 10
                            // leaves the tip only 4 degrees from its bind direction.
                            return Vector3(0, 0, Raise(side, -10 * std::max(0.0f, Wave(t, 0.6f, ph + 0.25f))));
                          });
                     p.turn["ArmL"] = {0, 8 * Wave(t, 0.6f), 0};
                     p.turn["ArmR"] = {0, -8 * Wave(t, 0.6f), 0};
                     return p;
                   }, {}});
  // Wind-up: crouch, claws up and open, then spring; the launch comes at 0.45 s.
  engine::AnimationEvent launch;
  // Seconds from the start of the clip; it falls within the spring ramp, where that has reached
  // 0.03 / 0.08 = 0.375.
  launch.time = 0.45f;
  launch.functionName = "EJumpAttack";
  clips.push_back({"Jump Attack", 0.7f, false,
                   [](float t) {
                     Pose p;
                     // Rises to 1 by 0.4 s, holds until 0.42 and fades out by 0.5 over exactly the
                     // time the spring grows, so the pose blends from one to the other without a
                     // jump.
                     const float crouch = Ramp(t, 0, 0.4f) * (1 - Ramp(t, 0.42f, 0.5f));
                     const float spring = Ramp(t, 0.42f, 0.5f);
                     // At 0.46 s both factors are 0.5 and the lift is -0.05 + 0.025 = -0.025.
                     p.lift = -0.1f * crouch + 0.05f * spring;
                     Legs(p, [&](int side, int) { return Vector3(0, 0, Raise(side, 20 * crouch - 15 * spring)); },
                          [&](int side, int) { return Vector3(0, 0, Raise(side, -25 * crouch + 20 * spring)); });
                     // Taking the larger factor keeps the claws raised through the change-over,
                     // dipping to half at 0.46 s, and fully up to the end of the clip.
                     const float up = std::max(crouch, spring);
                     p.turn["ArmL"] = {-35 * up, -20 * up, 0};
                     p.turn["ArmR"] = {-35 * up, 20 * up, 0};
                     p.turn["ClawL"] = {-20 * up, 0, 0};
                     p.turn["ClawR"] = {-20 * up, 0, 0};
                     return p;
                   },
                   {launch}});
  // Tumbling: legs pulled in, claws hugged.
  clips.push_back({"Roll", 1, true, [](float t) {
                     Pose p;
                     Legs(p, [&](int side, int) { return Vector3(0, 0, Raise(side, 35 + 5 * Wave(t, 1))); },
                          [&](int side, int) { return Vector3(0, 0, Raise(side, -60)); });
                     p.turn["ArmL"] = {0, 40, 0};
                     p.turn["ArmR"] = {0, -40, 0};
                     return p;
                   }, {}});
  clips.push_back({"Fall", 0.8f, true, [](float t) {
                     Pose p;
                     // The phase grows by 0.2 of a cycle per leg, so the motion runs along the row
                     // from front to back.
                     Legs(p, [&](int side, int i) { return Vector3(0, 10 * Wave(t, 0.4f, 0.2f * i), Raise(side, 25)); },
                          [&](int side, int i) { return Vector3(0, 0, Raise(side, -20 + 15 * Wave(t, 0.4f, 0.2f * i))); });
                     p.turn["ArmL"] = {-20, 0, 0};
                     p.turn["ArmR"] = {-20, 0, 0};
                     return p;
                   }, {}});
  // On its back: legs sweep to one side to roll over.
  clips.push_back({"Try Get Up", 2, false, [](float t) {
                     Pose p;
                     // Half a sine wave: 0 at the start, 1 after one second and back to about 0 at
                     // the end, so the clip begins and ends near the bind pose.
                     const float push = std::sin(static_cast<float>(kPi) * Ramp(t, 0, 2));
                     Legs(p, [&](int side, int i) {
                            // The left legs lift by 45 degrees while the right ones press down by
                            // 30, which gives the sweep its direction.
                            return Vector3(0, 15 * Wave(t, 0.5f, 0.15f * i), Raise(side, side == 0 ? 45 * push : -30 * push));
                          },
                          [&](int side, int) { return Vector3(0, 0, Raise(side, -30 * push)); });
                     p.turn["ArmL"] = {-40 * push, 0, 0};
                     p.turn["ArmR"] = {40 * push, 0, 0};
                     return p;
                   }, {}});
  clips.push_back({"Get Up", 0.5f, false, [](float t) {
                     Pose p;
                     // Everything below is scaled by what remains of the rise: halfway, at 0.25 s,
                     // the body is 0.06 low and the legs are raised 15 degrees, and the last key
                     // is the bind pose.
                     const float rise = Ramp(t, 0, 0.5f);
                     p.lift = -0.12f * (1 - rise);
                     Legs(p, [&](int side, int) { return Vector3(0, 0, Raise(side, 30 * (1 - rise))); },
                          [&](int side, int) { return Vector3(0, 0, Raise(side, -30 * (1 - rise))); });
                     return p;
                   }, {}});
  // The additive struggle layer, picked by ExtraX (side) and ExtraZ (back or front).
  const struct {
    // The names and coordinates must match the table in Controller; a name missing there would
    // become an ordinary state of the base layer and not a point of the blend tree.
    const char* name;
    float x, z;
  } struggles[] = {{"Struggle", 0, 0}, {"Struggle Left", -1, 0}, {"Struggle Right", 1, 0},
                   {"Struggle Back", 0, -1}, {"Struggle Front", 0, 1}};
  for (const auto& s : struggles) {
    const float x = s.x, z = s.z;
    // x and z are captured by value because the pose function runs long after this loop has moved
    // on. The inner callbacks may use references, as Legs calls them before it returns.
    clips.push_back({s.name, 1, true, [x, z](float t) {
                       Pose p;
                       Legs(p, [&](int side, int i) {
                              // Favours the side named by x: with x = -1 the left legs get +15
                              // degrees and the right ones -15.
                              const float bias = side == 0 ? -x : x;
                              return Vector3(0, 20 * Wave(t, 0.5f, 0.25f * i), Raise(side, 20 * Wave(t, 0.5f, 0.1f * i) + 15 * bias + 10 * z));
                            },
                            [&](int side, int i) { return Vector3(0, 0, Raise(side, -15 * Wave(t, 0.5f, 0.1f * i + 0.3f))); });
                       p.turn["ArmL"] = {25 * Wave(t, 0.7f) - 20 * z, 0, 0};
                       p.turn["ArmR"] = {25 * Wave(t, 0.7f, 0.5f) - 20 * z, 0, 0};
                       return p;
                     }, {}});
  }
  return clips;
}

// "Jump Attack" becomes "CrabJumpAttack". BuildClip, Controller and main all go through this,
// which keeps clip names, references and files in agreement.
std::string FileName(const std::string& state) {
  std::string out = "Crab";
  for (char c : state)
    if (c != ' ') out += c;
  return out;
}

AnimationClip BuildClip(const ClipDef& def, const std::vector<Bone>& bones) {
  AnimationClip clip;
  clip.name = FileName(def.name);
  clip.length = def.length;
  clip.frameRate = 30;
  clip.wrapMode = def.loop ? engine::WrapMode::Loop : engine::WrapMode::Once;
  clip.events = def.events;
  // Keys are taken 15 times a second, whatever the frame rate stored above: a 0.6 s clip gets 9
  // steps and so 10 keys. A clip must be long enough for at least one step, since the key time is
  // divided by this number.
  const int frames = static_cast<int>(std::lround(def.length * 15));
  // Sorted by bone name, so the curves are written in the same order on every run.
  std::map<std::string, engine::BoneCurve> curves;
  for (int f = 0; f <= frames; ++f) {
    const float t = def.length * static_cast<float>(f) / static_cast<float>(frames);
    const Pose pose = def.pose(t);
    engine::BoneCurve& body = curves["Body"];
    body.path = "Crab/Body";
    const dvec3 at = bones[0].local;
    // The key holds the whole local position, not just the lift, because a position curve replaces
    // the bone's bind offset.
    body.position.push_back({t, Vector3(static_cast<float>(at.x), static_cast<float>(at.y) + pose.lift, static_cast<float>(at.z))});
    for (const auto& [name, deg] : pose.turn) {
      engine::BoneCurve& c = curves[name];
      // BoneIndex stops the program here if a pose names a bone the skeleton does not have.
      c.path = "Crab/" + PathOf(BoneIndex(name, bones), bones);
      c.rotation.push_back({t, Quaternion::Euler(deg.x, deg.y, deg.z)});
    }
  }
  for (auto& [name, curve] : curves) clip.curves.push_back(std::move(curve));
  return clip;
}

// Splits the clips into two layers: those with a spot in the table become points of one 2D blend
// tree, the rest become states of the base layer.
Json Controller(const std::vector<ClipDef>& clips) {
  Json params = Json::array({Json::object({{"name", "ExtraX"}, {"type", "Float"}, {"default", 0}}),
                             Json::object({{"name", "ExtraZ"}, {"type", "Float"}, {"default", 0}})});
  Json states = Json::array();
  Json tree = Json::array();
  const std::map<std::string, std::pair<float, float>> spots = {{"Struggle", {0, 0}}, {"Struggle Left", {-1, 0}},
                                                                 {"Struggle Right", {1, 0}}, {"Struggle Back", {0, -1}},
                                                                 {"Struggle Front", {0, 1}}};
  for (const ClipDef& c : clips) {
    auto spot = spots.find(c.name);
    if (spot == spots.end()) {
      states.push_back(Json::object({{"name", c.name}, {"clip", "Animations/" + FileName(c.name)}}));
    } else {
      tree.push_back(Json::object({{"clip", "Animations/" + FileName(c.name)},
                                   {"position", Json::array({spot->second.first, spot->second.second})}}));
    }
  }
  Json base = Json::object({{"name", "Base Layer"}, {"weight", 1}, {"blending", "Override"}, {"defaultState", "Idle"}, {"states", states}});
  Json struggle = Json::object(
      {{"name", "Struggle"},
       {"blendTree", Json::object({{"type", "2D"}, {"parameterX", "ExtraX"}, {"parameterY", "ExtraZ"}, {"children", tree}})}});
  // Weight 0 means the struggle has no effect until the weight is raised at run time.
  Json extra = Json::object({{"name", "Additive"}, {"weight", 0}, {"blending", "Additive"}, {"defaultState", "Struggle"},
                             {"states", Json::array({struggle})}});
  return Json::object({{"type", "AnimatorController"}, {"name", "Crab"}, {"parameters", params}, {"layers", Json::array({base, extra})}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: crab_gen <content folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code ec;
  // A folder that cannot be made is not reported here; it shows when the first file in it fails to
  // be written.
  for (const char* sub : {"Models", "Templates", "Animations"}) fs::create_directories(dir / sub, ec);

  const std::vector<Bone> bones = MakeSkeleton();
  const std::vector<Part> parts = MakeParts(bones);
  const tinygltf::Model model = BuildModel(bones, parts);
  tinygltf::TinyGLTF gltf;
  const fs::path modelFile = dir / "Models" / "CrabQuibbet.gltf";
  // The flags embed images and buffers, ask for indented text and turn the binary format off, so
  // the model is one self-contained file.
  if (!gltf.WriteGltfSceneToFile(&model, modelFile.string(), true, true, true, false)) {
    std::fprintf(stderr, "crab_gen: cannot write %s\n", modelFile.string().c_str());
    return 1;
  }
  const std::vector<ClipDef> clips = Clips();
  // All texts are built before the first is written, so a bad bone name in a pose ends the program
  // with none of these files touched, only the model.
  std::vector<std::pair<fs::path, std::string>> files = {
      {dir / "Templates" / "CrabQuibbetRagdoll.json", content_tools::FormatContentJson(BuildRagdoll(bones, parts)) + "\n"},
      {dir / "Templates" / "CrabQuibbet.json", content_tools::FormatContentJson(BuildCrab(bones)) + "\n"},
      {dir / "Animations" / "Crab.controller.json", content_tools::FormatContentJson(Controller(clips)) + "\n"}};
  for (const ClipDef& c : clips)
    files.emplace_back(dir / "Animations" / (FileName(c.name) + ".clip.json"), BuildClip(c, bones).ToJsonText());
  // Stops at the first failure with status 1; files written before it stay in place.
  for (const auto& [file, text] : files)
    if (!content_tools::WriteText(file, text)) {
      std::fprintf(stderr, "crab_gen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  return 0;
}
