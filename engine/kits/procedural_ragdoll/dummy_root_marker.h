#pragma once

#include "engine/core/core.h"

namespace engine {

template <class T>
class TypeBuilder;
class ProceduralRagdoll;

/// Sits on a puppet's dummy root, so code that touched a dummy collider can find the puppet and
/// whatever owns it.
class DummyRootMarker final : public Component {
 public:
  /// The puppet this dummy belongs to.
  Ref<ProceduralRagdoll> ragdoll;
  /// The component that owns the puppet; the engine never writes it, the game fills it in.
  Ref<Component> owner;

  /// The marker on `t` or its nearest ancestor that carries one; null when there is none.
  static DummyRootMarker* FindFrom(const Transform* t);

  static void Reflect(TypeBuilder<DummyRootMarker>& t);
};

}  // namespace engine
