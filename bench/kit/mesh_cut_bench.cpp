// Cutting the left forearm (with the hand) off the generated humanoid, and off a variant subdivided to at
// least 10,000 triangles: main-thread and worker time of one cut, and of ten cuts in a row (ten bodies cut
// one after another, each cut run to its end before the next starts). Median of the repeats.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/gltf_model.h"
#include "engine/render/model_instance.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/routine/worker_pool.h"
#include "game/kit/mesh_extensions.h"
#include "game/kit/skinned_mesh_cutter.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kRepeats = 31;
constexpr int kRow = 10;
constexpr double kMainAimMs = 2.0;
constexpr double kWorkerAimMs = 5.0;

/// Splits triangles into four at their edge midpoints, spread evenly over each sub-mesh, until the mesh
/// has at least `target` triangles. A midpoint takes the skin of the edge's first corner, which is enough
/// for timing.
void Subdivide(Mesh& mesh, int target) {
  const int total = mesh.triangleCount();
  const int needed = (target - total + 2) / 3;  // each split adds three triangles
  if (needed <= 0) return;
  const double share = static_cast<double>(needed) / total;
  double owed = 0.5;  // rounds the spread to the nearest whole count
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const std::vector<uint32_t> tris = mesh.GetIndices(s);
    std::vector<uint32_t> out;
    auto mid = [&](uint32_t a, uint32_t b) {
      mesh.vertices.push_back((mesh.vertices[a] + mesh.vertices[b]) * 0.5f);
      mesh.normals.push_back(((mesh.normals[a] + mesh.normals[b]) * 0.5f).normalized());
      mesh.uv.push_back((mesh.uv[a] + mesh.uv[b]) * 0.5f);
      mesh.boneWeights.push_back(mesh.boneWeights[a]);
      return static_cast<uint32_t>(mesh.vertices.size() - 1);
    };
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      owed += share;
      if (owed < 1.0) {
        out.insert(out.end(), {a, b, c});
        continue;
      }
      owed -= 1.0;
      const uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    mesh.SetIndices(out, s, 0);
  }
  mesh.RecalculateBounds();
}

struct Figures {
  double mainMs = 0.0;
  double workerMs = 0.0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// One body with its own mesh and a cutter that knows its forearm and hand fragments.
struct Body {
  GameObject* root = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
  SkinnedMeshCutter* cutter = nullptr;
};

Body MakeBody(const ModelData& model, const Mesh& mesh) {
  Body body;
  body.root = InstantiateModel(model);
  body.renderer = body.root->GetComponentInChildren<SkinnedMeshRenderer>();
  body.renderer->SetSharedMesh(MeshExtensions::Copy(mesh));
  body.cutter = body.root->AddComponent<SkinnedMeshCutter>();
  Transform* forearm = body.root->transform()->Find("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm");
  BodyFragment whole;
  whole.Name = "ROOT";
  whole.bone = body.root->transform();
  BodyFragment lower;
  lower.Name = "LeftLowerArm";
  lower.bone = forearm;
  lower.Position = {0, 0.13f, 0};
  lower.Size = {0.16f, 0.26f, 0.16f};
  BodyFragment hand;
  hand.Name = "LeftHand";
  hand.bone = forearm->Find("LeftHand");
  hand.Position = {0, 0.1f, 0};
  hand.Size = {0.16f, 0.2f, 0.16f};
  body.cutter->Fragments = {whole, lower, hand};
  return body;
}

/// Runs one cut to its end and returns its times.
Figures CutOnce(World& world, Body& body) {
  auto result = std::make_shared<SkinnedMeshCutter::CutResult>();
  body.cutter->StartCoroutine(body.cutter->CutSkinnedMesh(body.renderer, body.cutter->Fragments[1], result));
  while (!result->finished) {
    WorkerPool::Shared().WaitIdle();
    world.RunFrame(1.0f / 60.0f);
  }
  if (!result->error.empty() || result->status != SkinnedMeshCutter::SelectionStatus::Mixed)
    std::fprintf(stderr, "unexpected cut: %s\n", result->error.c_str());
  return {result->mainThreadSeconds * 1e3, result->workerSeconds * 1e3};
}

void Report(const char* name, const ModelData& model, const Mesh& mesh) {
  std::vector<double> main, worker, rowMain, rowWorker;
  for (int r = 0; r < kRepeats; ++r) {
    World world;
    std::vector<Body> bodies;
    for (int i = 0; i < kRow; ++i) bodies.push_back(MakeBody(model, mesh));
    Figures row;
    for (int i = 0; i < kRow; ++i) {
      const Figures one = CutOnce(world, bodies[size_t(i)]);
      if (i == 0) {
        main.push_back(one.mainMs);
        worker.push_back(one.workerMs);
      }
      row.mainMs += one.mainMs;
      row.workerMs += one.workerMs;
    }
    rowMain.push_back(row.mainMs);
    rowWorker.push_back(row.workerMs);
  }
  std::printf("%-22s %7d triangles  one cut: main %.3f ms (aim < %.0f)  worker %.3f ms (aim < %.0f)  "
              "ten in a row: main %.3f ms  worker %.3f ms\n",
              name, mesh.triangleCount(), Median(main), kMainAimMs, Median(worker), kWorkerAimMs, Median(rowMain),
              Median(rowWorker));
}

}  // namespace

int main() {
  const std::string path = std::string(SANDBOX_CONTENT_DIR) + "/Models/Humanoid.gltf";
  auto model = LoadGltfModel(path);
  if (!model) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    return 1;
  }
  std::printf("Cutting the left forearm and hand off; aims: main thread under %.0f ms, worker under %.0f ms "
              "for 10,000 triangles. Median of %d runs.\n",
              kMainAimMs, kWorkerAimMs, kRepeats);
  Report("humanoid", *model, *model->mesh);
  Mesh dense = *model->mesh;
  Subdivide(dense, 10000);
  Report("subdivided humanoid", *model, dense);
  return 0;
}
