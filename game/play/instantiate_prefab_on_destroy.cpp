#include "game/play/instantiate_prefab_on_destroy.h"

#include "engine/content/instantiate.h"
#include "engine/reflect/type_builder.h"

namespace game {

void InstantiatePrefabOnDestroy::OnDestroy() {
  if (!isGameRunning) return;
  // Only a destruction in play spawns: an unloading scene would leave the spawn behind in the next one.
  const engine::World* world = engine::World::CurrentOrNull();
  if (!world || world->destroyReason() != engine::DestroyReason::Destroy) return;
  if (auto tmpl = prefabToInstantiate.Get()) engine::Instantiate(tmpl, transform()->position(), transform()->rotation());
}

void InstantiatePrefabOnDestroy::Reflect(engine::TypeBuilder<InstantiatePrefabOnDestroy>& t) {
  using C = InstantiatePrefabOnDestroy;
  t.Field("prefabToInstantiate", &C::prefabToInstantiate).Field("parentTransform", &C::parentTransform);
}

}  // namespace game
