/*
 * Loads a text or binary glTF file into a ModelData holding the node tree and one skinned mesh,
 * mirrored from glTF's right-handed space into the engine's left-handed one. LoadGltfModel checks
 * the file and its JSON, lets tinygltf parse it and passes the result to Convert, which fills the
 * nodes first, then picks the skin, then adds each primitive through AddPrimitive. The helpers
 * report failure as a reason string that is empty on success. LoadGltfModel logs that reason and
 * returns nullopt, so partly built data does not reach the caller.
 */
#include "engine/render/gltf_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <tiny_gltf.h>

#include "engine/core/log.h"
#include "engine/json/json.h"
#include "engine/math/matrix4x4.h"

namespace engine {
namespace {

/// Right-handed glTF to left-handed engine: mirror z.
Vector3 ConvertPoint(const float* p) { return {p[0], p[1], -p[2]}; }
// Mirroring z reverses turns about x and y but leaves turns about z alone, hence the two negated
// parts. It must match ConvertPoint, or bones and vertices would drift apart.
Quaternion ConvertRotation(float x, float y, float z, float w) { return Quaternion(-x, -y, z, w).normalized(); }
/// S * M * S with S = diag(1, 1, -1, 1); m is column-major.
Matrix4x4 ConvertMatrix(const float* m) {
  Matrix4x4 r;
  // An entry changes sign when exactly one of its row and column is 2. The z translation at (2, 3)
  // is negated, as in ConvertPoint, while (2, 2) is negated twice and stays.
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) r(row, col) = ((row == 2) != (col == 2) ? -1.0f : 1.0f) * m[col * 4 + row];
  return r;
}

/// Reads an accessor as `components` numbers per element, converting integers (normalised or not).
/// Returns an empty string on success, else why it failed.
std::string ReadAccessor(const tinygltf::Model& model, int index, int components, std::vector<double>& out) {
  if (index < 0 || index >= static_cast<int>(model.accessors.size())) return "accessor index out of range";
  const tinygltf::Accessor& acc = model.accessors[static_cast<size_t>(index)];
  if (acc.sparse.isSparse) return "sparse accessors are not supported";
  // The byte sizes below are computed from `components`, so the accessor's type has to agree with
  // it: 1 for a scalar, 3 for a VEC3, 16 for a MAT4.
  if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type)) != components)
    return "accessor " + std::to_string(index) + " has the wrong element type";
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size()))
    return "accessor " + std::to_string(index) + " has no buffer view";
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return "buffer index out of range";
  const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(view.buffer)].data;
  const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
  if (componentSize <= 0) return "accessor " + std::to_string(index) + " has an unknown component type";
  const size_t elementSize = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
  // A byteStride of 0 means the elements are tightly packed. Three floats then step by 12 bytes,
  // while an interleaved view might step by 32.
  const size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
  const size_t start = view.byteOffset + acc.byteOffset;
  // An empty accessor succeeds with no numbers; without this test, count - 1 would wrap around.
  if (acc.count > 0) {
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements at
    // stride 32 end 76 bytes after the start, so interleaved data that stops there is accepted.
    const size_t end = start + (acc.count - 1) * stride + elementSize;
    if (end > view.byteOffset + view.byteLength || end > data.size())
      return "accessor " + std::to_string(index) + " reads past its buffer";
  }
  out.resize(acc.count * static_cast<size_t>(components));
  for (size_t e = 0; e < acc.count; ++e) {
    const unsigned char* p = data.data() + start + e * stride;
    for (int c = 0; c < components; ++c) {
      // Values are copied out with memcpy because the data may not be aligned for its type.
      const unsigned char* q = p + c * componentSize;
      double v = 0.0;
      switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, q, 4); v = f; break; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *q; if (acc.normalized) v /= 255.0; break;
        // Signed bytes reach -128, and -128 / 127 falls below -1, so the result is clamped. Shorts
        // are treated alike.
        case TINYGLTF_COMPONENT_TYPE_BYTE: { int8_t i; std::memcpy(&i, q, 1); v = acc.normalized ? std::max(i / 127.0, -1.0) : i; break; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t i; std::memcpy(&i, q, 2); v = acc.normalized ? i / 65535.0 : i; break; }
        case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t i; std::memcpy(&i, q, 2); v = acc.normalized ? std::max(i / 32767.0, -1.0) : i; break; }
        // A double holds every 32-bit integer exactly, so vertex indices come through unchanged; a
        // float would lose some above 2^24.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t i; std::memcpy(&i, q, 4); v = i; break; }
        default: return "accessor " + std::to_string(index) + " has an unsupported component type";
      }
      out[e * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
    }
  }
  return {};
}

/// Sorts the four influences by weight (largest first) and makes them sum to one.
BoneWeight MakeBoneWeight(std::array<std::pair<float, int>, 4> w) {
  // The stable sort keeps file order between equal weights, so the same file gives the same bone
  // order each time.
  std::stable_sort(w.begin(), w.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  float sum = 0.0f;
  for (auto& e : w) {
    // An influence without positive weight also loses its bone number, so a leftover index from
    // the file is not passed on. Weights 0.2, 0.6, 0 and 0 end up as 0.75, 0.25, 0 and 0.
    if (!(e.first > 0.0f)) e = {0.0f, 0};
    sum += e.first;
  }
  // With no positive weight at all, the loop above has already reset every bone to 0, so the
  // vertex follows bone 0 fully.
  if (sum <= 0.0f) w = {{{1.0f, w[0].second}, {0.0f, 0}, {0.0f, 0}, {0.0f, 0}}};
  else for (auto& e : w) e.first /= sum;
  BoneWeight b;
  b.boneIndex0 = w[0].second; b.weight0 = w[0].first;
  b.boneIndex1 = w[1].second; b.weight1 = w[1].first;
  b.boneIndex2 = w[2].second; b.weight2 = w[2].first;
  b.boneIndex3 = w[3].second; b.weight3 = w[3].first;
  return b;
}

/// Appends one primitive as a sub-mesh. Returns an empty string on success, else why it failed.
std::string AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, size_t boneCount,
                         Mesh& mesh) {
  // A mode of -1 is tinygltf's unset value, and glTF's default mode is triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return "only triangle lists are supported";
  auto attribute = [&](const char* name) {
    const auto it = prim.attributes.find(name);
    return it == prim.attributes.end() ? -1 : it->second;
  };
  const int posIndex = attribute("POSITION");
  if (posIndex < 0) return "a primitive has no POSITION";
  if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0) return "a primitive has no JOINTS_0/WEIGHTS_0";

  std::vector<double> pos, nrm, uv, joints, weights, idx;
  // Each read runs only if the earlier ones succeeded, so `why` holds the first failure. Normals,
  // texture coordinates and indices may be absent and then stay empty.
  std::string why = ReadAccessor(model, posIndex, 3, pos);
  if (why.empty() && attribute("NORMAL") >= 0) why = ReadAccessor(model, attribute("NORMAL"), 3, nrm);
  if (why.empty() && attribute("TEXCOORD_0") >= 0) why = ReadAccessor(model, attribute("TEXCOORD_0"), 2, uv);
  if (why.empty()) why = ReadAccessor(model, attribute("JOINTS_0"), 4, joints);
  if (why.empty()) why = ReadAccessor(model, attribute("WEIGHTS_0"), 4, weights);
  if (why.empty() && prim.indices >= 0) why = ReadAccessor(model, prim.indices, 1, idx);
  if (!why.empty()) return why;

  const size_t count = pos.size() / 3;
  if ((!nrm.empty() && nrm.size() != count * 3) || (!uv.empty() && uv.size() != count * 2) ||
      joints.size() != count * 4 || weights.size() != count * 4)
    return "a primitive's attributes differ in length";
  // Vertices without indices are numbered in order, so both forms share the triangle code below.
  if (prim.indices < 0)
    for (size_t i = 0; i < count; ++i) idx.push_back(static_cast<double>(i));
  if (idx.size() % 3 != 0) return "a primitive's index count is not a multiple of three";

  // Taken before this primitive's vertices are appended. Indices stay local to the primitive: if
  // 100 vertices came before, local index 0 means vertex 100.
  const int base = static_cast<int>(mesh.vertices.size());
  for (size_t i = 0; i < count; ++i) {
    const float p[3] = {float(pos[i * 3]), float(pos[i * 3 + 1]), float(pos[i * 3 + 2])};
    mesh.vertices.push_back(ConvertPoint(p));
    if (nrm.empty()) {
      // A placeholder is pushed for missing normals, as for texture coordinates below, because the
      // per-vertex arrays must keep the same length as the vertices.
      mesh.normals.push_back(Vector3::zero);
    } else {
      const float n[3] = {float(nrm[i * 3]), float(nrm[i * 3 + 1]), float(nrm[i * 3 + 2])};
      mesh.normals.push_back(ConvertPoint(n).normalized());
    }
    mesh.uv.push_back(uv.empty() ? Vector2() : Vector2(float(uv[i * 2]), float(uv[i * 2 + 1])));
    std::array<std::pair<float, int>, 4> w;
    for (size_t k = 0; k < 4; ++k) {
      const double joint = joints[i * 4 + k];
      const float weight = static_cast<float>(weights[i * 4 + k]);
      // Joint numbers index the skin's joint list, not the nodes. Only influences with weight are
      // checked, since MakeBoneWeight resets the bone of the others.
      if (weight > 0.0f && joint >= static_cast<double>(boneCount))
        return "a vertex refers to bone " + std::to_string(static_cast<long>(joint)) + " but the skin has " +
               std::to_string(boneCount);
      w[k] = {weight, static_cast<int>(joint)};
    }
    mesh.boneWeights.push_back(MakeBoneWeight(w));
  }

  SubMesh sub;
  sub.baseVertex = base;
  std::vector<uint32_t> local;
  local.reserve(idx.size());
  for (size_t t = 0; t < idx.size(); t += 3) {
    // Mirroring flips the winding; swap two corners to keep the front face.
    for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) {
      const double v = idx[t + k];
      // Checked against this primitive's own vertex count, because the indices are local. A
      // triangle 0, 1, 2 is stored as 0, 2, 1.
      if (v >= static_cast<double>(count)) return "a triangle refers to a missing vertex";
      local.push_back(static_cast<uint32_t>(v));
    }
  }
  sub.SetIndices(std::move(local));
  mesh.subMeshes.push_back(std::move(sub));
  return {};
}

/// Empty when no node is its own ancestor, else which one is. Linear: each node is walked once.
std::string FindParentCycle(const std::vector<ModelNode>& nodes) {
  // kOnPath marks nodes of the walk in progress and kDone those of finished walks. Only meeting a
  // kOnPath node proves a cycle; meeting a kDone node just joins a chain that is already checked.
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> state(nodes.size(), kUnseen);
  std::vector<int> path;
  for (size_t start = 0; start < nodes.size(); ++start) {
    path.clear();
    int at = static_cast<int>(start);
    // Climbs from child to parent until it passes a root, whose parent is negative, or meets a
    // visited node. If 1 has parent 2 and 2 has parent 1, the walk marks both and then finds 1
    // still on the path.
    while (at >= 0 && state[static_cast<size_t>(at)] == kUnseen) {
      state[static_cast<size_t>(at)] = kOnPath;
      path.push_back(at);
      at = nodes[static_cast<size_t>(at)].parent;
    }
    if (at >= 0 && state[static_cast<size_t>(at)] == kOnPath)
      return "node " + std::to_string(at) + " (" + nodes[static_cast<size_t>(at)].name + ") is its own ancestor";
    for (int n : path) state[static_cast<size_t>(n)] = kDone;
  }
  return {};
}

/// Builds the model from a parsed file. Returns an empty string on success, else why it failed.
std::string Convert(const tinygltf::Model& model, ModelData& out) {
  const auto nodeCount = static_cast<int>(model.nodes.size());
  // All nodes must exist before the loop, because a node can name children that come later in the
  // file. The child lists are turned into one parent index per node, and roots keep a negative
  // one.
  out.nodes.resize(model.nodes.size());
  for (int i = 0; i < nodeCount; ++i) {
    const tinygltf::Node& src = model.nodes[static_cast<size_t>(i)];
    ModelNode& node = out.nodes[static_cast<size_t>(i)];
    node.name = src.name;
    for (int child : src.children) {
      if (child < 0 || child >= nodeCount) return "node " + std::to_string(i) + " has a missing child " + std::to_string(child);
      // A node may have one parent only. A child listed twice by the same node is refused too,
      // since its parent is already set the second time.
      const int other = out.nodes[static_cast<size_t>(child)].parent;
      if (other >= 0)
        return "node " + std::to_string(child) + " is a child of both node " + std::to_string(other) + " and node " +
               std::to_string(i);
      out.nodes[static_cast<size_t>(child)].parent = i;
    }
    const auto floats = [&](const std::vector<double>& in, float* to, const char* what) {
      std::string why;
      for (size_t k = 0; k < in.size(); ++k)
        if (!JsonTo(Json(in[k]), to[k], why)) return "node " + std::to_string(i) + " " + what + ": " + why;
      return std::string();
    };
    // A matrix takes precedence: the `continue` skips translation, rotation and scale. It is split
    // into position, rotation and scale, which cannot express shear.
    if (src.matrix.size() == 16) {
      float m[16];
      if (std::string why = floats(src.matrix, m, "matrix"); !why.empty()) return why;
      const Matrix4x4 mat = ConvertMatrix(m);
      node.localPosition = mat.GetPosition();
      node.localRotation = mat.rotation();
      node.localScale = mat.lossyScale();
      continue;
    }
    // Parts the file leaves out keep the defaults of ModelNode.
    if (src.translation.size() == 3) {
      float t[3];
      if (std::string why = floats(src.translation, t, "translation"); !why.empty()) return why;
      node.localPosition = ConvertPoint(t);
    }
    if (src.rotation.size() == 4) {
      float r[4];
      if (std::string why = floats(src.rotation, r, "rotation"); !why.empty()) return why;
      node.localRotation = ConvertRotation(r[0], r[1], r[2], r[3]);
    }
    if (src.scale.size() == 3) {
      float s[3];
      if (std::string why = floats(src.scale, s, "scale"); !why.empty()) return why;
      // Scale is not mirrored: negating z on both sides of a diagonal matrix cancels out.
      node.localScale = Vector3(s[0], s[1], s[2]);
    }
  }

  // Runs once all parents are set. Code that climbs from a node to its root can then rely on
  // reaching an end.
  if (const std::string why = FindParentCycle(out.nodes); !why.empty()) return why;

  // Takes the first node whose mesh and skin indices both exist; other skinned nodes and plain
  // meshes contribute no geometry.
  const auto meshNode = std::find_if(model.nodes.begin(), model.nodes.end(), [&](const tinygltf::Node& n) {
    return n.mesh >= 0 && n.skin >= 0 && n.mesh < static_cast<int>(model.meshes.size()) &&
           n.skin < static_cast<int>(model.skins.size());
  });
  if (meshNode == model.nodes.end()) return "no skin (no node with both a mesh and a skin)";
  const tinygltf::Skin& skin = model.skins[static_cast<size_t>(meshNode->skin)];
  const tinygltf::Mesh& src = model.meshes[static_cast<size_t>(meshNode->mesh)];
  if (skin.joints.empty()) return "the skin has no joints";
  for (int j : skin.joints)
    if (j < 0 || j >= nodeCount) return "the skin refers to a missing node " + std::to_string(j);
  // The order matters: entry b here belongs to bindposes[b] and to bone number b in the vertex
  // weights.
  out.skinJoints = skin.joints;
  out.meshNode = static_cast<int>(meshNode - model.nodes.begin());

  out.rootBone = skin.skeleton;
  if (out.rootBone < 0 || out.rootBone >= nodeCount) {
    // The first joint whose parent is not a joint.
    out.rootBone = skin.joints[0];
    for (int j : skin.joints) {
      // A root has parent -1, which is never in the joint list, so a joint without a parent
      // qualifies. As cycles were ruled out above, some joint always does.
      const int parent = out.nodes[static_cast<size_t>(j)].parent;
      if (std::find(skin.joints.begin(), skin.joints.end(), parent) == skin.joints.end()) {
        out.rootBone = j;
        break;
      }
    }
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->name = src.name;
  if (skin.inverseBindMatrices >= 0) {
    std::vector<double> ibm;
    std::string why = ReadAccessor(model, skin.inverseBindMatrices, 16, ibm);
    if (!why.empty()) return why;
    // One matrix per joint is required, since a missing one would leave a bone without its bind
    // pose.
    if (ibm.size() != skin.joints.size() * 16) return "the skin's inverse bind matrices do not match its joints";
    for (size_t b = 0; b < skin.joints.size(); ++b) {
      float m[16];
      for (size_t k = 0; k < 16; ++k) m[k] = static_cast<float>(ibm[b * 16 + k]);
      mesh->bindposes.push_back(ConvertMatrix(m));
    }
  } else {
    // glTF defines absent inverse bind matrices as identity.
    mesh->bindposes.assign(skin.joints.size(), Matrix4x4::identity);
  }

  for (const tinygltf::Primitive& prim : src.primitives) {
    // A primitive that fails part way may have added vertices already; returning here drops the
    // whole mesh, as it has not been given to `out`.
    std::string why = AddPrimitive(model, prim, skin.joints.size(), *mesh);
    if (!why.empty()) return why;
    const bool hasMaterial = prim.material >= 0 && prim.material < static_cast<int>(model.materials.size());
    // Adds one name per primitive, in step with the sub-meshes, so the same index finds both. A
    // primitive without a material gets an empty name.
    out.materials.push_back(hasMaterial ? model.materials[static_cast<size_t>(prim.material)].name : "");
  }
  if (mesh->subMeshes.empty()) return "the skinned mesh has no primitives";
  mesh->RecalculateBounds();
  out.mesh = std::move(mesh);
  return {};
}

/// Empty when the file's JSON (the whole text, or a binary file's first chunk) reads, else why not.
std::string CheckJson(const std::string& path, bool binary) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (binary) {
    // 12-byte header, then a chunk: length, type "JSON", data.
    uint32_t length = 0, type = 0;
    // 20 bytes are the file header plus the chunk's length and type. The test also keeps the
    // copies in bounds and the subtraction below from wrapping.
    if (text.size() < 20) return "the binary file is too short";
    std::memcpy(&length, text.data() + 12, 4);
    std::memcpy(&type, text.data() + 16, 4);
    // The bytes 4A 53 4F 4E read as a little-endian number give this value. The length is compared
    // with what is left, because adding 20 to it could overflow.
    if (type != 0x4E4F534Au || length > text.size() - 20) return "the binary file has no JSON chunk";
    text = text.substr(20, length);
  }
  Json doc;
  std::string why;
  // The parsed document is thrown away; only whether it reads matters, as tinygltf parses the file
  // again.
  return ParseJson(text, doc, why) ? std::string() : why;
}

}  // namespace

std::optional<ModelData> LoadGltfModel(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports trouble as false instead of throwing, so an unreachable path
  // is logged as not found.
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::Error("cannot load model {}: file not found", path);
    return std::nullopt;
  }
  // Only this exact extension selects the binary reader, and CheckJson must be told the same
  // choice; every other file is read as text.
  const bool binary = std::filesystem::path(path).extension() == ".glb";
  // The glTF reader has no nesting limit of its own; the engine's reader checks the JSON first.
  if (std::string why = CheckJson(path, binary); !why.empty()) {
    Log::Error("cannot load model {}: {}", path, why);
    return std::nullopt;
  }
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                         : loader.LoadASCIIFromFile(&model, &err, &warn, path);
  // Logged before the result is checked, so warnings appear even when loading fails.
  if (!warn.empty()) Log::Warning("model {}: {}", path, warn);
  if (!ok) {
    Log::Error("cannot load model {}: {}", path, err.empty() ? std::string("unreadable glTF") : err);
    return std::nullopt;
  }
  ModelData data;
  const std::string why = Convert(model, data);
  if (!why.empty()) {
    Log::Error("cannot load model {}: {}", path, why);
    return std::nullopt;
  }
  return data;
}

}  // namespace engine
