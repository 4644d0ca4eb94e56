#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/routine/routine.h"

namespace game {

/// Mesh operations of the dismemberment cut.
class MeshExtensions {
 public:
  /// What SimpleSplit leaves once its routine has ended.
  struct SplitResult {
    /// The routine ran to its end (it may still have failed).
    bool finished = false;
    /// The entirely selected triangles over all of the mesh's vertices; null on failure.
    std::shared_ptr<engine::Mesh> separated;
    /// Why the split failed; empty on success.
    std::string error;
    /// Time spent in the routine's own steps on the main thread, and in the partition tasks.
    double mainThreadSeconds = 0.0;
    double workerSeconds = 0.0;
  };

  /// Vertex record of SeparateVerts.
  struct Vertex {
    /// Index in its new vertex array.
    int IDX = 0;
    /// 0 stays, 1 is separated.
    int GroupID = 0;
    engine::Vector3 Coord;
    engine::Vector2 UVCoord;
    engine::BoneWeight boneWeight;
    engine::Vector3 Normal;
  };
  /// Triangle record of SeparateVerts: indices into the vertex records.
  struct Triangle {
    int first = 0;
    int second = 0;
    int third = 0;
    int SubMeshIndex = 0;
  };

  /// An independent full copy of the mesh.
  static std::shared_ptr<engine::Mesh> Copy(const engine::Mesh& mesh);
  /// A new object named after the renderer's, made a child of `Destination` keeping its world pose (the
  /// world origin), with a skinned renderer drawing the same mesh with the same materials and bones.
  /// Null (and an error logged) without a renderer or destination.
  static engine::SkinnedMeshRenderer* Copy(engine::SkinnedMeshRenderer* skinnedMesh, engine::GameObject* Destination);

  /// Splits `mesh` by a vertex mask: the triangles whose three vertices are all masked leave the mesh for
  /// a copy of it (both keep every vertex; triangles keep their order). The copy is made and both meshes
  /// are written on the main thread; each sub-mesh's triangles are partitioned by one worker task, one
  /// sub-mesh at a time, while this routine waits. `result` is filled when the routine ends; a failed
  /// task leaves `mesh` as it was. Indices past the mask count as unmasked.
  static engine::Routine SimpleSplit(std::shared_ptr<engine::Mesh> mesh, std::vector<bool> mask,
                                     std::shared_ptr<SplitResult> result);

  /// The partition one worker task runs: moves every triangle of `kept` whose three indices are masked to
  /// the end of `separated`, keeping the order in both.
  static void PartitionTriangles(std::vector<uint32_t>& kept, std::vector<uint32_t>& separated,
                                 const std::vector<bool>& mask);

  /// Vertex-level split: the listed vertices (distinct and valid) and the triangles lying wholly among
  /// them go to the returned mesh; `mesh` keeps the other vertices and the triangles wholly among those;
  /// triangles across both groups are dropped. Null (and an error logged) for a bad index list.
  static std::shared_ptr<engine::Mesh> SeparateVerts(engine::Mesh& mesh, const std::vector<int>& indices);
};

}  // namespace game
