#pragma once

// Flat-shaded models built from simple solids, shared by the content generators of rigid things (weapons,
// creatures): the grid rounding that keeps their output the same bytes every run, the painted triangle
// soup and its one-node, one-joint glTF model.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "tools/content_text/gltf_buffer_writer.h"

namespace content_tools::flat {

using glm::dvec2;
using glm::dvec3;
using Json = nlohmann::ordered_json;

inline constexpr double kPi = 3.14159265358979323846;

/// Rounds to a multiple of 2^-16 (keeps the file stable against last-bit differences); no negative zero.
inline double Snap(double v) {
  const double r = std::round(v * 65536.0) / 65536.0;
  return r == 0.0 ? 0.0 : r;
}
inline dvec3 Snap(dvec3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

/// Rounds to 1e-6 so the templates hold plain decimals; no negative zero.
inline double Dec(double v) {
  const double r = std::round(v * 1e6) / 1e6;
  return r == 0.0 ? 0.0 : r;
}
inline Json Vec(dvec3 v) { return Json::array({Dec(v.x), Dec(v.y), Dec(v.z)}); }

/// A named colour; each becomes one glTF material and one primitive.
struct Paint {
  const char* name;
  std::array<double, 4> color;
  double metallic;
  double roughness;
};

/// Triangles of one colour, flat shaded (each triangle has its own three corners).
struct Primitive {
  std::vector<dvec3> positions, normals;
};

/// A model under construction: triangles sorted by paint, in the order paints first appear.
class Shape {
 public:
  /// Adds one triangle; its front is the side from which a, b, c turn about the normal (b - a) x (c - a).
  void Triangle(const Paint& p, dvec3 a, dvec3 b, dvec3 c) {
    const dvec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-12) return;
    Primitive& prim = Of(p);
    const dvec3 unit = glm::normalize(n);
    for (const dvec3& v : {a, b, c}) {
      prim.positions.push_back(v);
      prim.normals.push_back(unit);
    }
  }
  void Quad(const Paint& p, dvec3 a, dvec3 b, dvec3 c, dvec3 d) {
    Triangle(p, a, b, c);
    Triangle(p, a, c, d);
  }

  /// Joins consecutive rings of equal size into a tube (the rings run about the axis so that the normal of
  /// each quad points outward when the axis goes from ring 0 to the last); closes both ends with fans.
  void Loft(const Paint& p, const std::vector<std::vector<dvec3>>& rings, bool capStart = true, bool capEnd = true) {
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
      const auto& a = rings[r];
      const auto& b = rings[r + 1];
      for (size_t i = 0; i < a.size(); ++i) {
        const size_t j = (i + 1) % a.size();
        Quad(p, a[i], a[j], b[j], b[i]);
      }
    }
    auto fan = [&](const std::vector<dvec3>& ring, bool reverse) {
      dvec3 c(0);
      for (const dvec3& v : ring) c += v;
      c /= double(ring.size());
      for (size_t i = 0; i < ring.size(); ++i) {
        const size_t j = (i + 1) % ring.size();
        if (reverse) Triangle(p, c, ring[j], ring[i]);
        else Triangle(p, c, ring[i], ring[j]);
      }
    };
    if (capStart) fan(rings.front(), false);
    if (capEnd) fan(rings.back(), true);
  }

  /// A box of `size` centred on `c`, its axes turned by `axes` (columns x, y, z).
  void Box(const Paint& p, dvec3 c, dvec3 size, glm::dmat3 axes = glm::dmat3(1.0)) {
    const dvec3 h = size * 0.5;
    auto at = [&](double x, double y, double z) { return c + axes * dvec3(x * h.x, y * h.y, z * h.z); };
    Loft(p, {{at(-1, -1, -1), at(-1, 1, -1), at(1, 1, -1), at(1, -1, -1)},
             {at(-1, -1, 1), at(-1, 1, 1), at(1, 1, 1), at(1, -1, 1)}});
  }

  /// A tube from `a` to `b`, radius r0 at a and r1 at b (0 makes a cone), `n` sides.
  void Cylinder(const Paint& p, dvec3 a, dvec3 b, double r0, double r1, int n = 12) {
    const dvec3 axis = glm::normalize(b - a);
    const dvec3 ref = std::abs(axis.y) < 0.9 ? dvec3(0, 1, 0) : dvec3(1, 0, 0);
    const dvec3 u = glm::normalize(glm::cross(ref, axis));
    const dvec3 w = glm::cross(axis, u);
    auto ring = [&](dvec3 c, double r) {
      std::vector<dvec3> out;
      for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        out.push_back(c + r * (std::cos(t) * u + std::sin(t) * w));
      }
      return out;
    };
    if (r1 <= 0) {
      const auto base = ring(a, r0);
      for (int i = 0; i < n; ++i) Triangle(p, base[(i + 1) % n], base[i], b);
      Loft(p, {base}, true, false);
      return;
    }
    Loft(p, {ring(a, r0), ring(b, r1)});
  }

  /// A vertical stack of horizontal ellipses (radii rx, rz at height y, centre shifted by dz), joined
  /// into one solid that is closed at the bottom and, when `capTop`, at the top.
  void EllipseStack(const Paint& p, const std::vector<std::array<double, 4>>& levels, bool capTop = true,
                    int n = 20) {
    std::vector<std::vector<dvec3>> rings;
    for (const auto& [y, rx, rz, dz] : levels) {
      std::vector<dvec3> ring;
      // Clockwise seen from above, so the side quads face outward as the stack rises.
      for (int i = 0; i < n; ++i) {
        const double t = -2 * kPi * i / n;
        ring.push_back({rx * std::cos(t), y, dz + rz * std::sin(t)});
      }
      rings.push_back(ring);
    }
    Loft(p, rings, true, capTop);
  }

  /// An ellipsoid with radii `r` about `c`.
  void Ellipsoid(const Paint& p, dvec3 c, dvec3 r, int segments = 12, int rings = 8) {
    auto at = [&](int i, int k) {
      const double lat = kPi * k / rings - kPi / 2, lon = 2 * kPi * i / segments;
      return c + r * dvec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
    };
    for (int k = 0; k < rings; ++k)
      for (int i = 0; i < segments; ++i) {
        const dvec3 a = at(i, k), b = at(i + 1, k), cc = at(i + 1, k + 1), d = at(i, k + 1);
        if (k > 0) Triangle(p, a, d, b);
        if (k + 1 < rings) Triangle(p, b, d, cc);
      }
  }
  void Sphere(const Paint& p, dvec3 c, double r, int segments = 12, int rings = 8) {
    Ellipsoid(p, c, dvec3(r), segments, rings);
  }

  /// A convex outline in the (y, z) plane pushed out to ±halfX.
  void SlabYZ(const Paint& p, const std::vector<dvec2>& outline, double halfX, double x = 0) {
    std::vector<dvec3> left, right;
    for (const dvec2& q : outline) {
      left.push_back({x - halfX, q.x, q.y});
      right.push_back({x + halfX, q.x, q.y});
    }
    Loft(p, {left, right});
  }

  /// A blade along +z from z0: a flat diamond section (width in y, thickness in x) that narrows to a point.
  void Blade(const Paint& p, double z0, double length, double width, double thick, double tip) {
    auto ring = [&](double z, double s) {
      return std::vector<dvec3>{{0, -width / 2 * s, z}, {thick / 2 * s, 0, z}, {0, width / 2 * s, z},
                                {-thick / 2 * s, 0, z}};
    };
    const double zTip = z0 + length;
    Loft(p, {ring(z0, 1), ring(zTip - tip, 0.92)}, true, false);
    const auto last = ring(zTip - tip, 0.92);
    const dvec3 point(0, 0, zTip);
    for (size_t i = 0; i < last.size(); ++i) Triangle(p, last[i], last[(i + 1) % last.size()], point);
  }

  /// A bent tube through `points` with radius `r`, `n` sides (points must not double back).
  void Bend(const Paint& p, const std::vector<dvec3>& points, double r0, double r1, int n = 8) {
    std::vector<std::vector<dvec3>> rings;
    for (size_t k = 0; k < points.size(); ++k) {
      const dvec3 d = glm::normalize(points[std::min(k + 1, points.size() - 1)] - points[k == 0 ? 0 : k - 1]);
      const dvec3 ref = std::abs(d.x) < 0.9 ? dvec3(1, 0, 0) : dvec3(0, 1, 0);
      const dvec3 u = glm::normalize(glm::cross(ref, d));
      const dvec3 w = glm::cross(d, u);
      const double r = r0 + (r1 - r0) * double(k) / double(points.size() - 1);
      std::vector<dvec3> ring;
      for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        ring.push_back(points[k] + r * (std::cos(t) * u + std::sin(t) * w));
      }
      rings.push_back(ring);
    }
    Loft(p, rings);
  }

  const std::vector<std::pair<Paint, Primitive>>& parts() const { return parts_; }

 private:
  Primitive& Of(const Paint& p) {
    for (auto& [paint, prim] : parts_)
      if (std::string(paint.name) == p.name) return prim;
    parts_.push_back({p, {}});
    return parts_.back().second;
  }
  std::vector<std::pair<Paint, Primitive>> parts_;
};

using Writer = content_tools::GltfBufferWriter;

/// The model named `name`: one node carrying the mesh and a skin whose single joint is that node (the
/// engine's model loader reads skinned meshes only), every vertex fully on it; z is negated on the way out.
inline tinygltf::Model BuildFlatModel(const Shape& shape, const std::string& name, const char* generator) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = generator;
  Writer writer(model, name);

  tinygltf::Mesh mesh;
  mesh.name = name;
  for (const auto& [paint, prim] : shape.parts()) {
    tinygltf::Material mat;
    mat.name = paint.name;
    mat.pbrMetallicRoughness.baseColorFactor = {paint.color.begin(), paint.color.end()};
    mat.pbrMetallicRoughness.metallicFactor = paint.metallic;
    mat.pbrMetallicRoughness.roughnessFactor = paint.roughness;
    model.materials.push_back(mat);

    // To glTF: z negated, corners b and c swapped so the front stays the front.
    std::vector<float> pos, nrm, weights;
    std::vector<uint8_t> joints;
    std::vector<uint16_t> indices;
    dvec3 lo(1e9), hi(-1e9);
    for (size_t i = 0; i < prim.positions.size(); ++i) {
      const dvec3 p = Snap(prim.positions[i] * dvec3(1, 1, -1));
      const dvec3 n = Snap(prim.normals[i] * dvec3(1, 1, -1));
      pos.insert(pos.end(), {float(p.x), float(p.y), float(p.z)});
      nrm.insert(nrm.end(), {float(n.x), float(n.y), float(n.z)});
      lo = glm::min(lo, dvec3(glm::vec3(p)));
      hi = glm::max(hi, dvec3(glm::vec3(p)));
      joints.insert(joints.end(), {0, 0, 0, 0});
      weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
    if (prim.positions.size() >= 65536) {
      std::fprintf(stderr, "%s: %s has too many vertices\n", generator, name.c_str());
      std::exit(1);
    }
    for (size_t t = 0; t < prim.positions.size(); t += 3)
      indices.insert(indices.end(), {uint16_t(t), uint16_t(t + 2), uint16_t(t + 1)});

    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = static_cast<int>(model.materials.size()) - 1;
    const int at = writer.Add(pos, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    model.accessors[at].minValues = {lo.x, lo.y, lo.z};
    model.accessors[at].maxValues = {hi.x, hi.y, hi.z};
    p.attributes["POSITION"] = at;
    p.attributes["NORMAL"] = writer.Add(nrm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["JOINTS_0"] =
        writer.Add(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["WEIGHTS_0"] =
        writer.Add(weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    p.indices = writer.Add(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    mesh.primitives.push_back(p);
  }
  model.meshes.push_back(mesh);

  tinygltf::Skin skin;
  skin.name = name;
  skin.skeleton = 0;
  skin.joints = {0};
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  skin.inverseBindMatrices = writer.Add(identity, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
  model.skins.push_back(skin);

  tinygltf::Node node;
  node.name = name;
  node.mesh = 0;
  node.skin = 0;
  model.nodes.push_back(node);

  tinygltf::Scene scene;
  scene.name = name;
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return model;
}

/// Writes the model of `shape` to `file` as embedded glTF text; false (with a line naming the file) when it
/// cannot be written.
inline bool WriteFlatModel(const Shape& shape, const std::string& name, const char* generator,
                           const std::string& file) {
  const tinygltf::Model model = BuildFlatModel(shape, name, generator);
  tinygltf::TinyGLTF gltf;
  if (!gltf.WriteGltfSceneToFile(&model, file, /*embedImages=*/true, /*embedBuffers=*/true,
                                 /*prettyPrint=*/true, /*writeBinary=*/false)) {
    std::fprintf(stderr, "%s: cannot write %s\n", generator, file.c_str());
    return false;
  }
  return true;
}

}  // namespace content_tools::flat
