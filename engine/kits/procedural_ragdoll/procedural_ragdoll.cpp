#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"

#include <mutex>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void ProceduralRagdoll::Reflect(TypeBuilder<ProceduralRagdoll>& t) {
  t.Property("freeFall", &ProceduralRagdoll::isFreeFall, &ProceduralRagdoll::SetFreeFall);
}

void RegisterProceduralRagdollTypes() {
  static std::once_flag once;
  std::call_once(once, [] { TypeRegistry::Register<ProceduralRagdoll>("ProceduralRagdoll"); });
}

}  // namespace engine
