/*
 * Start looks up the renderer once, and Update writes the colour fields to it every frame, so a
 * changed field shows at the next update without a call. A line renderer takes only the albedo
 * colour.
 */
#include "game/kit/object_color_visual.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void ObjectColorVisual::Start() {
  renderer = Ref<Renderer>(GetComponent<Renderer>());
  // Null when there is no renderer or it is of another kind, which sends Update down the material
  // path.
  lineRenderer = Ref<LineRenderer>(dynamic_cast<LineRenderer*>(renderer.Get()));
}

void ObjectColorVisual::Update() {
  if (LineRenderer* line = lineRenderer.Get()) {
    line->SetStartColor(AlbedoColor);
    line->SetEndColor(AlbedoColor);
    return;
  }
  Renderer* r = renderer.Get();
  if (!r || MaterialSlot < 0) return;
  const auto& materials = r->materials();
  // With two materials, slots 0 and 1 are valid and slot 2 writes nothing; an empty slot is
  // skipped as well.
  if (static_cast<size_t>(MaterialSlot) >= materials.size() || !materials[static_cast<size_t>(MaterialSlot)]) return;
  Material& m = *materials[static_cast<size_t>(MaterialSlot)];
  m.color = AlbedoColor;
  // At the default power of 0 the emission colour is scaled down to nothing.
  m.SetColor(kEmissionColor, EmissionColor * EmissionPower);
}

void ObjectColorVisual::Reflect(TypeBuilder<ObjectColorVisual>& t) {
  t.Field("MaterialSlot", &ObjectColorVisual::MaterialSlot)
      .Field("AlbedoColor", &ObjectColorVisual::AlbedoColor)
      .Field("EmissionColor", &ObjectColorVisual::EmissionColor)
      .Field("EmissionPower", &ObjectColorVisual::EmissionPower)
      .Method("SetEnabled", &ObjectColorVisual::SetEnabled);
}

}  // namespace game
