/*
 * Picks the colliders that count as fixed geometry and turns their shapes into world-space
 * triangles for NavMeshBuilder::Build. Boxes and meshes are taken in local space and go through
 * the transform's matrix in AddMapped, while spheres and capsules are sized and placed in world
 * space first and tessellated by AddRounded. Both paths append to the caller's lists, so many
 * colliders can share one soup. Outward winding is the rule throughout, since the bake uses it to
 * tell floors from undersides.
 */
#include "engine/nav/nav_mesh_sources.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Latitude rings and segments per ring of tessellated spheres and capsule caps.
constexpr int kRings = 8;  // even, so the equator is a ring
constexpr int kSegments = 16;
constexpr float kPi = 3.14159265f;

Vector3 Abs(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

// Appends triangle a-b-c, turned so that its numeric normal points away from `inside`.
void AddOutward(std::vector<Vector3>& vertices, std::vector<int>& indices, int a, int b, int c, Vector3 inside) {
  // Only the sign of the dot product matters, so the normal is left unnormalized. The indices are
  // passed by value, which keeps the swap local to this triangle.
  const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
  const Vector3 centroid = (vertices[a] + vertices[b] + vertices[c]) / 3.0f;
  if (Vector3::Dot(n, centroid - inside) < 0) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

// A sphere (halfLength 0) or a capsule whose cylinder runs halfLength either way of `center` along `axis`;
// `axis`, `u` and `v` are orthonormal.
void AddRounded(std::vector<Vector3>& vertices, std::vector<int>& indices, Vector3 center, Vector3 axis, Vector3 u,
                Vector3 v, float radius, float halfLength) {
  // Rings from the top pole down; the equator is doubled when there is a cylinder between the caps.
  std::vector<int> ringStart;
  std::vector<Vector3> ringCentre;
  // Latitude falls from 90 to -90 degrees in steps of 22.5, so k = 2 is the ring at 45 degrees. A
  // sphere gets 9 rings and 224 triangles; a capsule gets 10 rings and 256.
  for (int k = 0; k <= kRings; ++k) {
    const float lat = kPi * 0.5f - kPi * static_cast<float>(k) / kRings;
    const float up = std::sin(lat) * radius, across = std::cos(lat) * radius;
    const int copies = (k == kRings / 2 && halfLength > 0) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      // Rings above the equator move up with the top cap and those below move down with the bottom
      // one. Of the doubled equator, the first copy goes up and the second down, and the band
      // between them is the cylinder wall.
      const float shift = k < kRings / 2 || (k == kRings / 2 && copy == 0 && copies == 2) ? halfLength : -halfLength;
      const Vector3 c = center + axis * (up + shift);
      // Both lists get one entry per emitted ring, the doubled equator included, so they are
      // indexed by ring and not by k.
      ringStart.push_back(static_cast<int>(vertices.size()));
      ringCentre.push_back(center + axis * shift);
      if (k == 0 || k == kRings) {
        vertices.push_back(c);  // a pole
        continue;
      }
      for (int s = 0; s < kSegments; ++s) {
        const float lon = 2 * kPi * static_cast<float>(s) / kSegments;
        vertices.push_back(c + (u * std::cos(lon) + v * std::sin(lon)) * across);
      }
    }
  }
  const int last = static_cast<int>(ringStart.size()) - 1;
  for (int r = 0; r < last; ++r) {
    // Two rings of the same cap share a centre, so the average below is that centre; for the
    // cylinder band it is the middle of the capsule.
    const int a = ringStart[r], b = ringStart[r + 1];
    // Inside point for orientation: the nearer cap centre (both lie on the axis inside the shape).
    const Vector3 inside = (ringCentre[r] + ringCentre[r + 1]) * 0.5f;
    for (int s = 0; s < kSegments; ++s) {
      // Wraps segment 15 back to 0 to close the ring without duplicate seam vertices.
      const int s1 = (s + 1) % kSegments;
      // A pole is a single vertex, so the first and last bands are fans of 16 triangles, where a
      // is the top pole and b the bottom one. The bands between have two full rings and take two
      // triangles per segment.
      if (r == 0) {
        AddOutward(vertices, indices, a, b + s, b + s1, inside);
      } else if (r + 1 == last) {
        AddOutward(vertices, indices, a + s, a + s1, b, inside);
      } else {
        AddOutward(vertices, indices, a + s, a + s1, b + s1, inside);
        AddOutward(vertices, indices, a + s, b + s1, b + s, inside);
      }
    }
  }
}

// Appends local-space triangles mapped by the collider's transform; a mirroring transform flips the winding.
void AddMapped(const Transform& t, const std::vector<Vector3>& local, const std::vector<int>& localIndices,
               std::vector<Vector3>& vertices, std::vector<int>& indices) {
  const int base = static_cast<int>(vertices.size());
  const Matrix4x4& m = t.localToWorldMatrix();
  for (const Vector3& p : local) vertices.push_back(m.MultiplyPoint3x4(p));
  // Negative when an odd number of axes is mirrored: scale (-1, 1, 1) flips the winding, while
  // (-1, -1, 1) is only a rotation and keeps it.
  const bool mirrored = m.determinant() < 0;
  // One or two indices left over at the end are skipped, so the output stays a multiple of three,
  // as Build demands. Adding to i instead of subtracting from the unsigned size also keeps an
  // empty list from wrapping round.
  for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
    const int a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
    if (mirrored) indices.insert(indices.end(), {base + a, base + c, base + b});
    else indices.insert(indices.end(), {base + a, base + b, base + c});
  }
}

}  // namespace

std::vector<Collider*> NavMeshSources::StaticColliders(Scene scene, int layerMask) {
  std::vector<Collider*> out;
  for (GameObject* root : scene.GetRootGameObjects()) {
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
      if (!c->isActiveAndEnabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
      // Layer n is tested against bit n of the mask, so layer 3 passes when the mask contains 8.
      if (!(layerMask & (1 << c->gameObject()->layer()))) continue;
      // A kinematic body does not exclude its collider, so geometry moved by script is baked where
      // it stands at the time of the call.
      if (const Rigidbody* body = c->GetComponentInParent<Rigidbody>(); body && !body->isKinematic()) continue;
      if (c->GetComponentInParent<NavMeshAgent>()) continue;
      out.push_back(c);
    }
  }
  return out;
}

bool NavMeshSources::AppendTriangles(const Collider& collider, std::vector<Vector3>& vertices,
                                     std::vector<int>& indices) {
  const Transform& t = *collider.transform();
  switch (collider.shapeKind()) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      std::vector<Vector3> local;
      std::vector<int> localIndices;
      // A negative size would turn the box inside out, so the sign is dropped here. Mirroring by
      // the transform is a separate matter that AddMapped handles.
      NavMeshBuilder::AddBox(local, localIndices, box.center(), Abs(box.size()));
      AddMapped(t, local, localIndices, vertices, indices);
      return true;
    }
    case ColliderShape::Sphere: {
      // Like the physics shape: the largest scale axis sizes the ball.
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      const Vector3 s = Abs(t.lossyScale());
      // With radius 0.5 and scale (1, 2, 3) the ball has radius 1.5. It stays round because the
      // scale enters only through this number and not through the matrix.
      const float r = std::abs(sphere.radius()) * std::max({s.x, s.y, s.z});
      // Rotating the unit axes without scale keeps them orthonormal, as AddRounded requires.
      const Quaternion q = t.rotation();
      AddRounded(vertices, indices, t.TransformPoint(sphere.center()), q * Vector3::up, q * Vector3::right,
                 q * Vector3::forward, r, 0);
      return true;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(collider);
      // Indexes both the scale and the axes below, so it has to be 0, 1 or 2 for x, y or z.
      const int dir = cap.direction();
      const Vector3 s = Abs(t.lossyScale());
      // The two axes across the capsule size the radius: for direction 1 these are (1 + 1) % 3 = 2
      // and (1 + 2) % 3 = 0, so z and x.
      const float r = std::abs(cap.radius()) * std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
      // Height includes the caps. Height 2 and radius 0.5 at scale 1 leave 1 - 0.5 = 0.5 of
      // cylinder either way; height 0.8 would give -0.1, which becomes 0 and makes a sphere.
      const float half = std::max(0.0f, std::abs(cap.height()) * s[dir] * 0.5f - r);
      Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
      const Quaternion q = t.rotation();
      AddRounded(vertices, indices, t.TransformPoint(cap.center()), q * axes[dir], q * axes[(dir + 1) % 3],
                 q * axes[(dir + 2) % 3], r, half);
      return true;
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(collider);
      const int n = static_cast<int>(mesh.vertices().size());
      const auto& idx = mesh.indices();
      // Checked before anything is appended, so a refused mesh leaves the lists untouched. Without
      // this, one bad index would make Build reject the geometry of all the other colliders too.
      if (idx.size() < 3 || !std::all_of(idx.begin(), idx.end(), [n](int i) { return i >= 0 && i < n; })) {
        Log::Warning("NavMeshSurface: mesh collider on '{}' has no usable triangles; left out", collider.name());
        return false;
      }
      AddMapped(t, mesh.vertices(), idx, vertices, indices);
      return true;
    }
  }
  // Reached only by a shape kind that has no case above; nothing has been appended then.
  return false;
}

}  // namespace engine
