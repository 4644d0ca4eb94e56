/*
 * Turns a triangle soup into one packed Detour tile by way of Recast's voxel pipeline. Build
 * checks its input, converts the settings from metres to cells, then rasterizes, filters, erodes,
 * splits into regions, traces outlines and forms polygons, each stage reading the product of an
 * earlier one, so the order of calls is fixed. The stage products belong to one Intermediates
 * object, and a failing stage logs through Fail and yields null. AddBox is separate and produces
 * input with the winding Build needs.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

// Sends Recast's warnings and errors to the engine log.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) {}

 protected:
  // Recast passes the length separately. A negative one is raised to 0 because the cast to size_t
  // would turn it into a huge count. Progress messages match neither branch and are dropped.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    const std::string text(msg, static_cast<size_t>(std::max(len, 0)));
    if (category == RC_LOG_ERROR) Log::Error("NavMeshBuilder: {}", text);
    else if (category == RC_LOG_WARNING) Log::Warning("NavMeshBuilder: {}", text);
  }
};

// Owners for the intermediate build products.
struct Intermediates {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* poly = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  // Runs on each return from Build once the object exists, so a failing stage needs no cleanup of
  // its own. Products not yet allocated are still null, which Recast's free functions accept.
  ~Intermediates() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(contours);
    rcFreePolyMesh(poly);
    rcFreePolyMeshDetail(detail);
  }
};

// Logging and returning null in one expression lets Build leave from any step with a single return
// statement.
std::shared_ptr<NavMeshData> Fail(const char* why) {
  Log::Error("NavMeshBuilder: {}", why);
  return nullptr;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                                   const NavMeshBuildSettings& s,
                                                   const std::vector<int>& triangleAreas) {
  if (vertices.empty() || indices.empty()) return Fail("no triangles to build from");
  if (indices.size() % 3 != 0) return Fail("index count is not a multiple of three");
  const int nv = static_cast<int>(vertices.size());
  // Recast reads vertices through these indices without checking them, so one bad index would read
  // outside the array.
  for (int i : indices)
    if (i < 0 || i >= nv) return Fail("triangle index out of range");
  // Both cell sizes are divisors below. Radius and climb may be 0 but not negative.
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.agentHeight <= 0 || s.agentRadius < 0 || s.agentClimb < 0)
    return Fail("cell sizes and agent height must be positive");
  // The limit comes from the polygon flags, an unsigned short with one bit per area: area 15 takes
  // the top bit.
  if (s.area < 0 || s.area >= 16) return Fail("area must be 0 to 15");
  if (!triangleAreas.empty() && triangleAreas.size() != indices.size() / 3)
    return Fail("triangle area count does not match the triangles");
  for (int a : triangleAreas)
    if (a < 0 || a >= 16) return Fail("area must be 0 to 15");

  static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are read as packed floats");
  const float* verts = &vertices[0].x;
  const int nt = static_cast<int>(indices.size() / 3);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  // Kept short of 90 degrees so that a vertical face, whose normal has no upward part, stays
  // unwalkable.
  cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.9f);
  // Height and radius round up and climb rounds down, so rounding never lets the agent through a
  // tighter gap or over a higher step than it can manage. The defaults give 1.8 / 0.05 = 36 cells
  // of height, 0.4 / 0.05 = 8 of climb and 0.3 / 0.1 = 3 of radius.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError / cfg.cs;
  // Areas become cell counts, hence the squared cell size: 4 square metres at a cell size of 0.5
  // is 4 / 0.25 = 16 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = std::clamp(s.maxVertsPerPoly, 3, DT_VERTS_PER_POLYGON);
  // Recast takes either 0, which turns sampling off, or at least 0.9 cells, so smaller values
  // become 0.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  // A cell of margin keeps the grid at least two cells wide (flat or edge-on input has zero extent).
  for (int axis : {0, 2}) {
    cfg.bmin[axis] -= cfg.cs;
    cfg.bmax[axis] += cfg.cs;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The product is taken in 64 bits because two large int sizes could overflow. With 0.1 m cells
  // the limit is a square about 409 m wide.
  if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL)
    return Fail("area too large for the cell size");

  BuildContext ctx;
  Intermediates m;
  m.solid = rcAllocHeightfield();
  if (!m.solid || !rcCreateHeightfield(&ctx, *m.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail("could not make the voxel grid");

  // Recast marks only triangles whose normal points up within the slope limit, so the rest keep 0.
  // Winding matters here: a floor wound the wrong way faces down and is not walkable.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
  // Voxel areas are area + 1: 0 means not walkable.
  for (int i = 0; i < nt; ++i)
    if (areas[i] == RC_WALKABLE_AREA)
      areas[i] = static_cast<unsigned char>((triangleAreas.empty() ? s.area : triangleAreas[i]) + 1);
  // Where surfaces overlap in a column with tops within the climb of each other, their spans merge
  // and the higher area number wins.
  if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *m.solid, cfg.walkableClimb))
    return Fail("could not rasterize the triangles");
  // This filter can make a low obstacle walkable again, so it runs before the two that clear
  // ledges and low ceilings; run later, it could bring back spans they removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.solid);

  m.chf = rcAllocCompactHeightfield();
  if (!m.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid, *m.chf))
    return Fail("could not compact the voxel grid");
  // Shrinking by the radius lets the agent be treated as a point afterwards. It has to come before
  // the distance field and regions, which are computed from what is left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf)) return Fail("could not erode the walkable area");
  if (!rcBuildDistanceField(&ctx, *m.chf)) return Fail("could not build the distance field");
  if (!rcBuildRegions(&ctx, *m.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Fail("could not build regions");

  m.contours = rcAllocContourSet();
  if (!m.contours || !rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.contours))
    return Fail("could not trace the region outlines");
  m.poly = rcAllocPolyMesh();
  if (!m.poly || !rcBuildPolyMesh(&ctx, *m.contours, cfg.maxVertsPerPoly, *m.poly)) return Fail("could not build polygons");
  m.detail = rcAllocPolyMeshDetail();
  if (!m.detail ||
      !rcBuildPolyMeshDetail(&ctx, *m.poly, *m.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *m.detail))
    return Fail("could not build the surface detail");
  if (m.poly->npolys == 0) return Fail("nothing is walkable");
  // Polygons refer to vertices by 16-bit index, and 0xffff marks an unused slot.
  if (m.poly->nverts >= 0xffff) return Fail("too many vertices for one piece of navigation data");

  // Takes back the + 1 from the voxel stage and derives the filter bit: a triangle of area 3 was
  // voxelized as 4, and its polygon ends with area 3 and flag 1 << 3 = 8.
  for (int i = 0; i < m.poly->npolys; ++i) {
    m.poly->areas[i] = static_cast<unsigned char>(m.poly->areas[i] - 1);
    m.poly->flags[i] = static_cast<unsigned short>(1u << m.poly->areas[i]);
  }

  dtNavMeshCreateParams params;
  // Fields not set below stay zero, which means no off-mesh links and a single tile at position 0,
  // 0.
  std::memset(&params, 0, sizeof(params));
  params.verts = m.poly->verts;
  params.vertCount = m.poly->nverts;
  params.polys = m.poly->polys;
  params.polyAreas = m.poly->areas;
  params.polyFlags = m.poly->flags;
  params.polyCount = m.poly->npolys;
  params.nvp = m.poly->nvp;
  params.detailMeshes = m.detail->meshes;
  params.detailVerts = m.detail->verts;
  params.detailVertsCount = m.detail->nverts;
  params.detailTris = m.detail->tris;
  params.detailTriCount = m.detail->ntris;
  // Detour wants these three in metres, so they come from the settings and not from the cell
  // counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, m.poly->bmin);
  rcVcopy(params.bmax, m.poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* blob = nullptr;
  int blobSize = 0;
  if (!dtCreateNavMeshData(&params, &blob, &blobSize)) return Fail("could not pack the navigation data");

  auto data = std::make_shared<NavMeshData>();
  data->settings_ = s;
  // The blob belongs to Detour's allocator, so it is copied into the vector first and then
  // released with dtFree.
  data->bytes_.assign(blob, blob + blobSize);
  dtFree(blob);
  // These are the voxel grid's bounds with the cell of margin, so they can reach beyond the
  // walkable surface.
  data->boundsMin_ = {m.poly->bmin[0], m.poly->bmin[1], m.poly->bmin[2]};
  data->boundsMax_ = {m.poly->bmax[0], m.poly->bmax[1], m.poly->bmax[2]};
  data->polygonCount_ = m.poly->npolys;
  data->vertexCount_ = m.poly->nverts;
  return data;
}

void NavMeshBuilder::AddBox(std::vector<Vector3>& vertices, std::vector<int>& indices, Vector3 center, Vector3 size,
                            Quaternion rotation) {
  // Taken before the corners are added, so the new indices stay right when the lists already hold
  // other geometry.
  const int base = static_cast<int>(vertices.size());
  const Vector3 h = size * 0.5f;
  // Corner i has x from bit 0, y from bit 1, z from bit 2 (set: +half).
  for (int i = 0; i < 8; ++i) {
    // Corner 5 is binary 101, so it lies at +x, -y, +z. A negative size on one axis would mirror
    // the corners and turn the faces inwards.
    const Vector3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    vertices.push_back(center + rotation * local);
  }
  // Each face clockwise seen from outside (its numeric normal points outwards).
  static constexpr int kFaces[6][4] = {
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  for (const auto& f : kFaces) {
    // Splits each quad along its first diagonal, keeping the winding: 2, 6, 7, 3 becomes 2-6-7 and
    // 2-7-3.
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
  }
}

}  // namespace engine
