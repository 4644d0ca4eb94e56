/*
 * Describes the render types to the reflection system so that content can name them and fill their
 * fields. The Reflect functions bind stored names to private members, and RegisterRenderTypes
 * registers those components along with the value types, enums and asset loaders that their fields
 * rely on. Asset references are stored in place of the live meshes and materials, and components
 * such as MeshFilter and MeshRenderer resolve them in Awake.
 */
#include "engine/render/render_registry.h"

#include <mutex>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/lod_group.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_asset.h"

namespace engine {

// Fields are stored under the names of their accessors. A mesh is stored as an asset path
// ("@Models/Humanoid") and taken on Awake, after every field of the copy is set.

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
  // The material slots and their ownership flags are not listed, so they are not part of the
  // stored data. MeshRenderer and LineRenderer add a material field of their own.
  t.Field("shadowCastingMode", &Renderer::shadowCastingMode_)
      .Field("receiveShadows", &Renderer::receiveShadows_)
      .Field("sortingOrder", &Renderer::sortingOrder_);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
  // The local bounds are not stored: Awake refits them from the mesh, the bones and the root bone,
  // which is why those fields must be set by then.
  t.Base<Renderer>()
      .Field("sharedMesh", &SkinnedMeshRenderer::meshAsset_)
      .Field("bones", &SkinnedMeshRenderer::bones_)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone_)
      .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen_);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  // Binds the asset reference and not a slot; MeshRenderer::Awake puts the loaded material into
  // slot 0 as a shared one.
  t.Base<Renderer>().Field("material", &MeshRenderer::materialAsset_);
}

// The filter's setters keep meshAsset_ in step with the live mesh, so a copy gets the current one.
// The owned_ flag is not listed: a copy starts with false and clones the mesh before handing it
// out through mesh().
void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) { t.Field("sharedMesh", &MeshFilter::meshAsset_); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
  // The strings are what stored content refers to. A member such as near_ can be renamed freely,
  // but changing "nearClipPlane" would break the match with existing data.
  t.Field("fieldOfView", &Camera::fieldOfView_)
      .Field("nearClipPlane", &Camera::near_)
      .Field("farClipPlane", &Camera::far_)
      .Field("orthographic", &Camera::orthographic_)
      .Field("orthographicSize", &Camera::orthographicSize_)
      .Field("rect", &Camera::rect_)
      .Field("cullingMask", &Camera::cullingMask_)
      .Field("depth", &Camera::depth_)
      .Field("clearFlags", &Camera::clearFlags_)
      .Field("backgroundColor", &Camera::backgroundColor_);
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
  // Shadow and sorting settings come from the Renderer base; only what is particular to lines is
  // listed here.
  t.Base<Renderer>()
      .Field("positions", &LineRenderer::positions_)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
      .Field("loop", &LineRenderer::loop_)
      .Field("startWidth", &LineRenderer::startWidth_)
      .Field("endWidth", &LineRenderer::endWidth_)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier_)
      .Field("startColor", &LineRenderer::startColor_)
      .Field("endColor", &LineRenderer::endColor_)
      .Field("material", &LineRenderer::materialAsset_);
}

void LODGroup::Reflect(TypeBuilder<LODGroup>& t) {
  t.Field("lods", &LODGroup::lods_).Field("localReferencePoint", &LODGroup::localReferencePoint_).Field("size", &LODGroup::size_);
}

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("type", &Light::type_)
      .Field("color", &Light::color_)
      .Field("intensity", &Light::intensity_)
      .Field("range", &Light::range_)
      .Field("spotAngle", &Light::spotAngle_)
      .Field("shadows", &Light::shadows_)
      .Field("cullingMask", &Light::cullingMask_);
}

void RegisterRenderTypes() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished, so the types are registered whenever
  // this function returns. If the registration throws, the flag stays unset and the next call
  // tries again.
  std::call_once(once, [] {
    // Rect, Material and LOD get their field lists from the lambdas here, which reach only public
    // members.
    TypeRegistry::Register<Rect>("Rect", [](TypeBuilder<Rect>& t) {
      t.Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
    });
    // Each enumerator is paired with its stored name by hand, so a new one needs an entry here to
    // have a name in content.
    TypeRegistry::RegisterEnum<ShadowCastingMode>("ShadowCastingMode", {{"Off", ShadowCastingMode::Off},
                                                                        {"On", ShadowCastingMode::On},
                                                                        {"TwoSided", ShadowCastingMode::TwoSided},
                                                                        {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
    TypeRegistry::RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                                      {"SolidColor", CameraClearFlags::SolidColor},
                                                                      {"Depth", CameraClearFlags::Depth},
                                                                      {"Nothing", CameraClearFlags::Nothing}});
    TypeRegistry::RegisterEnum<LightType>(
        "LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
    TypeRegistry::RegisterEnum<LightShadows>(
        "LightShadows", {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});

    // A material asset is a data asset: { "type": "Material", "data": { "color": [1, 0, 0], ... } }.
    TypeRegistry::Register<Material>("Material", [](TypeBuilder<Material>& t) {
      t.Field("name", &Material::name)
          .Field("color", &Material::color)
          .Field("mainTexture", &Material::mainTexture)
          .Field("renderQueue", &Material::renderQueue);
    });
    TypeRegistry::Register<LOD>("LOD", [](TypeBuilder<LOD>& t) {
      t.Field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
          .Field("fadeTransitionWidth", &LOD::fadeTransitionWidth)
          .Field("renderers", &LOD::renderers);
    });

    // Registered by name alone: the field lists are in the static Reflect functions above, which
    // as members can bind private fields. A new component needs both a Reflect and a line here.
    TypeRegistry::Register<Renderer>("Renderer");
    TypeRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    TypeRegistry::Register<MeshFilter>("MeshFilter");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    TypeRegistry::Register<LineRenderer>("LineRenderer");
    TypeRegistry::Register<LODGroup>("LODGroup");
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<Light>("Light");
    // RegisterMeshLoader has a once flag of its own, so it does no harm if it already ran
    // separately.
    RegisterMeshLoader();
    RegisterSpriteLoaders();
  });
}

}  // namespace engine
