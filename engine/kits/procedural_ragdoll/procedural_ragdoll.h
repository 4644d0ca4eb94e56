#pragma once

#include "engine/core/core.h"

namespace engine {

template <class T>
class TypeBuilder;

/// A physical ragdoll blended with a character's animation. So far it keeps the free-fall flag that
/// walking and striking code asks before acting; the blending, falls and get-ups come later.
class ProceduralRagdoll : public Behaviour {
 public:
  /// The body is falling under physics rather than following its animation.
  bool isFreeFall() const { return freeFall_; }
  void SetFreeFall(bool value) { freeFall_ = value; }

  static void Reflect(TypeBuilder<ProceduralRagdoll>& t);

 private:
  bool freeFall_ = false;
};

/// Registers the kit's component for content.
void RegisterProceduralRagdollTypes();

}  // namespace engine
