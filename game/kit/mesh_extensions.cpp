/*
 * Splits meshes in two ways and copies meshes and skinned renderers. SimpleSplit works on
 * triangles only: it sends each sub-mesh's indices to a worker, collects the kept and separated
 * lists, and writes both meshes at the end. SeparateVerts runs at once on the calling thread and
 * also divides the vertices, so it has to renumber every index.
 */
#include "game/kit/mesh_extensions.h"

#include <chrono>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace game {
namespace {

using engine::Mesh;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Masked(const std::vector<bool>& mask, uint32_t index) { return index < mask.size() && mask[index]; }

/// A partitioned sub-mesh: the kept and the separated triangles, and the task's own time.
struct Partitioned {
  std::vector<uint32_t> kept;
  std::vector<uint32_t> separated;
  double seconds = 0.0;
};

/// Queues the partition of one sub-mesh's triangles on the worker pool.
engine::TaskAwaiter<Partitioned> PartitionOnWorker(std::vector<uint32_t> triangles,
                                                   std::shared_ptr<const std::vector<bool>> mask) {
  // The task owns its triangles and shares ownership of the mask, so it does not depend on the
  // waiting routine staying alive.
  return engine::RunTask([triangles = std::move(triangles), mask = std::move(mask)]() {
    const Clock::time_point start = Clock::now();
    Partitioned out;
    // The captured list is const inside the lambda, and the partition compacts its input in place,
    // so it needs a copy.
    out.kept = triangles;
    MeshExtensions::PartitionTriangles(out.kept, out.separated, *mask);
    out.seconds = SecondsSince(start);
    return out;
  });
}

}  // namespace

std::shared_ptr<Mesh> MeshExtensions::Copy(const Mesh& mesh) { return mesh.Clone(); }

engine::SkinnedMeshRenderer* MeshExtensions::Copy(engine::SkinnedMeshRenderer* skinnedMesh,
                                                  engine::GameObject* Destination) {
  if (!skinnedMesh || !Destination) {
    engine::Log::Error("MeshExtensions::Copy: {} is missing", skinnedMesh ? "the destination" : "the renderer");
    return nullptr;
  }
  engine::GameObject* go = engine::GameObject::Create(skinnedMesh->gameObject()->name());
  go->transform()->SetParent(Destination->transform(), true);
  auto* copy = go->AddComponent<engine::SkinnedMeshRenderer>();
  copy->SetSharedMaterial(skinnedMesh->sharedMaterial());
  copy->SetSharedMaterials(skinnedMesh->sharedMaterials());
  copy->SetSharedMesh(skinnedMesh->sharedMesh());
  // The bones are the source renderer's own, so the copy follows the same skeleton.
  copy->SetBones(skinnedMesh->bones());
  copy->SetRootBone(skinnedMesh->rootBone());
  return copy;
}

void MeshExtensions::PartitionTriangles(std::vector<uint32_t>& kept, std::vector<uint32_t>& separated,
                                        const std::vector<bool>& mask) {
  // One pass that compacts `kept` in place: the same lists as taking each selected triangle out where it
  // stands and looking at that position again, without moving the tail every time.
  size_t write = 0;
  // One or two indices left over after the last whole triangle are ignored and fall away in the
  // final resize.
  const size_t whole = kept.size() - kept.size() % 3;
  for (size_t read = 0; read < whole; read += 3) {
    // Read out before anything is written. The write position never passes the read position, so
    // unread triangles are not overwritten.
    const uint32_t a = kept[read], b = kept[read + 1], c = kept[read + 2];
    if (Masked(mask, a) && Masked(mask, b) && Masked(mask, c)) {
      separated.insert(separated.end(), {a, b, c});
    } else {
      kept[write] = a;
      kept[write + 1] = b;
      kept[write + 2] = c;
      write += 3;
    }
  }
  // With 0, 1 and 2 masked, {0,1,2, 1,2,3} sends the first triangle to `separated`, moves the
  // second to the front and shrinks `kept` to {1,2,3}.
  kept.resize(write);
}

engine::Routine MeshExtensions::SimpleSplit(std::shared_ptr<Mesh> mesh, std::vector<bool> mask,
                                            std::shared_ptr<SplitResult> result) {
  // A caller that wants no result gets a private one, so later steps need no null check.
  if (!result) result = std::make_shared<SplitResult>();
  // Start of the current main-thread stretch; it is reset after each wait, which keeps waiting out
  // of mainThreadSeconds.
  Clock::time_point step = Clock::now();
  if (!mesh) {
    result->error = "no mesh to split";
    result->finished = true;
    co_return;
  }
  // Copied before any indices change, so it starts with all the vertices and the same sub-meshes.
  std::shared_ptr<Mesh> separated = Copy(*mesh);
  // Shared with the tasks, so a task still running when this routine is stopped reads live data.
  auto sharedMask = std::make_shared<const std::vector<bool>>(std::move(mask));
  const int subCount = mesh->subMeshCount();
  std::vector<std::vector<uint32_t>> kept(static_cast<size_t>(subCount)), cut(static_cast<size_t>(subCount));

  for (int i = 0; i < subCount; ++i) {
    std::vector<uint32_t> a = mesh->GetIndices(i);
    result->mainThreadSeconds += SecondsSince(step);
    engine::TaskAwaiter<Partitioned> task = PartitionOnWorker(std::move(a), sharedMask);
    engine::TaskResult<Partitioned> done = co_await task;
    step = Clock::now();
    if (!done.ok()) {
      result->error = "sub-mesh " + std::to_string(i) + ": " + done.error;
      result->finished = true;
      co_return;
    }
    result->workerSeconds += done.value->seconds;
    kept[static_cast<size_t>(i)] = std::move(done.value->kept);
    cut[static_cast<size_t>(i)] = std::move(done.value->separated);
  }
  // Other code can run during the waits. With a different sub-mesh count the collected lists would
  // no longer match their slots.
  if (mesh->subMeshCount() != subCount) {
    result->error = "the mesh changed while it was being split";
    result->finished = true;
    co_return;
  }
  // Both meshes are written only once every sub-mesh is partitioned, so a split that stops halfway
  // leaves the mesh whole.
  bool written = true;
  for (int i = 0; i < subCount; ++i) {
    // The call stands left of `&&`, so every list is written even after an earlier one failed.
    written = mesh->SetIndices(kept[static_cast<size_t>(i)], i, 0) && written;
    written = separated->SetIndices(cut[static_cast<size_t>(i)], i, 0) && written;
  }
  if (!written) result->error = "the split triangles did not fit the mesh";
  else result->separated = std::move(separated);
  result->mainThreadSeconds += SecondsSince(step);
  result->finished = true;
}

std::shared_ptr<Mesh> MeshExtensions::SeparateVerts(Mesh& mesh, const std::vector<int>& indices) {
  const size_t n = mesh.vertices.size();
  // All source data is gathered into these records first, because `mesh` itself is later cleared
  // and rebuilt from them.
  std::vector<Vertex> verts(n);
  for (size_t i = 0; i < n; ++i) {
    Vertex& v = verts[i];
    v.Coord = mesh.vertices[i];
    if (i < mesh.uv.size()) v.UVCoord = mesh.uv[i];
    if (i < mesh.boneWeights.size()) v.boneWeight = mesh.boneWeights[i];
    if (i < mesh.normals.size()) v.Normal = mesh.normals[i];
  }
  for (int i : indices) {
    // GroupID doubles as the "already listed" mark. Nothing in `mesh` has changed yet, so
    // returning here leaves it intact.
    if (i < 0 || static_cast<size_t>(i) >= n || verts[static_cast<size_t>(i)].GroupID == 1) {
      engine::Log::Error("mesh {}: vertex {} to separate is out of range or listed twice", mesh.name, i);
      return nullptr;
    }
    verts[static_cast<size_t>(i)].GroupID = 1;
  }
  std::vector<Triangle> triangles;
  for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
    const std::vector<uint32_t> t = mesh.GetIndices(sub);
    // Written as `k + 2 <` because subtracting from the unsigned size of an empty list would wrap
    // around.
    for (size_t k = 0; k + 2 < t.size(); k += 3)
      triangles.push_back({int(t[k]), int(t[k + 1]), int(t[k + 2]), sub});
  }
  // New indices within each group, in vertex order.
  int counts[2] = {0, 0};
  // Groups 0, 1, 0, 1 get the new indices 0, 0, 1, 1.
  for (Vertex& v : verts) v.IDX = counts[v.GroupID]++;

  // Decided before building, since building clears the arrays of `mesh`. An attribute that does
  // not cover every vertex is left out of both results.
  const bool skinned = mesh.boneWeights.size() == n;
  const bool hasUv = mesh.uv.size() == n;
  const bool hasNormals = mesh.normals.size() == n;
  auto build = [&](int group, Mesh& out) {
    out.vertices.clear();
    out.uv.clear();
    out.normals.clear();
    out.boneWeights.clear();
    out.tangents.clear();
    for (const Vertex& v : verts) {
      if (v.GroupID != group) continue;
      out.vertices.push_back(v.Coord);
      if (hasUv) out.uv.push_back(v.UVCoord);
      if (hasNormals) out.normals.push_back(v.Normal);
      if (skinned) out.boneWeights.push_back(v.boneWeight);
    }
    // Sized before the sub-meshes are cleared below, which matters when `out` is `mesh` itself.
    std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(mesh.subMeshCount()));
    for (const Triangle& t : triangles) {
      const Vertex &a = verts[size_t(t.first)], &b = verts[size_t(t.second)], &c = verts[size_t(t.third)];
      if (a.GroupID != group || b.GroupID != group || c.GroupID != group) continue;
      lists[size_t(t.SubMeshIndex)].insert(lists[size_t(t.SubMeshIndex)].end(),
                                           {uint32_t(a.IDX), uint32_t(b.IDX), uint32_t(c.IDX)});
    }
    out.subMeshes.clear();
    // Empty lists are set as well, so sub-mesh numbers stay the same in both results.
    for (size_t s = 0; s < lists.size(); ++s) out.SetIndices(lists[s], static_cast<int>(s), 0, false);
    out.RecalculateBounds();
    // Tangents are derived from texture coordinates and normals, so both must be present.
    if (hasUv && hasNormals) out.RecalculateTangents();
  };
  auto separated = std::make_shared<Mesh>();
  separated->name = mesh.name;
  // Bone weights refer to bind poses by bone index, so both meshes need the full list.
  separated->bindposes = mesh.bindposes;
  build(1, *separated);
  build(0, mesh);
  return separated;
}

}  // namespace game
