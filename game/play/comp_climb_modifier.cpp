/*
 * Registers one bool under two names, as a raw field and through its accessor pair.
 */
#include "game/play/comp_climb_modifier.h"

#include "engine/reflect/type_builder.h"

void Comp_ClimbModifier::Reflect(engine::TypeBuilder<Comp_ClimbModifier>& t) {
  t.Field("_climbable", &Comp_ClimbModifier::_climbable)
      .Property("Climbable", &Comp_ClimbModifier::Climbable, &Comp_ClimbModifier::SetClimbable);
}
