/*
 * Creates a render texture at start, makes it the target of the camera on the same object and
 * shows it on the chosen renderer's material. A missing camera or renderer is skipped.
 */
#include "game/kit/camera_texture_visual.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"

namespace game {

using namespace engine;

void CameraTextureVisual::Start() {
  // The casts drop fractions, so a size of 0.5 becomes 0 and is refused below.
  const int width = static_cast<int>(Resolution.x);
  const int height = static_cast<int>(Resolution.y);
  if (width <= 0 || height <= 0) {
    Log::Error("{}: camera texture size {}x{} is not positive", name(), width, height);
    return;
  }
  texture = RenderTexture::Create(name() + " Camera Texture", width, height);
  if (auto* camera = GetComponent<Camera>()) camera->SetTargetTexture(texture);
  if (engine::Renderer* r = Renderer.Get())
    if (auto m = r->material()) m->mainTexture = texture->name;
}

void CameraTextureVisual::Reflect(TypeBuilder<CameraTextureVisual>& t) {
  t.Field("Renderer", &CameraTextureVisual::Renderer).Field("Resolution", &CameraTextureVisual::Resolution);
}

}  // namespace game
