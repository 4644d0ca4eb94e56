#include "game/equipment/eq_pass_serializable.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

void EqPassSerializable::Reflect(engine::TypeBuilder<EqPassSerializable>& t) {
  using S = EqPassSerializable;
  t.Field("id", &S::id)
      .Field("workingTime", &S::workingTime)
      .Exclude("workingTime")
      .Field("healthAmount", &S::healthAmount)
      .Field("damage", &S::damage)
      .Field("maxHealth", &S::maxHealth)
      .Field("itemRadius", &S::itemRadius)
      .Field("itemSpeed", &S::itemSpeed)
      .Field("order", &S::order)
      .Field("num", &S::num)
      .Field("recipeNum", &S::recipeNum)
      .Field("recipeNumStr", &S::recipeNumStr)
      .Field("workingTimeEnd", &S::workingTimeEnd)
      .Field("miningTime", &S::miningTime)
      .Field("playerName", &S::playerName)
      .Field("prefabName", &S::prefabName)
      .Field("miningTimeEnd", &S::miningTimeEnd)
      .Field("amount", &S::amount)
      .Field("parentStr", &S::parentStr)
      .Field("capacity", &S::capacity)
      .Field("minLevel", &S::minLevel)
      .Field("isInVillage", &S::isInVillage)
      .Field("CanUse", &S::CanUse)
      .Field("EffectName", &S::EffectName)
      .Field("DeathEffectName", &S::DeathEffectName)
      .Field("isActive", &S::isActive)
      .Field("isDead", &S::isDead)
      .Field("isLocked", &S::isLocked)
      .Field("photonViewId", &S::photonViewId)
      .Field("pos", &S::pos)
      .Field("rot", &S::rot)
      .Field("scale", &S::scale);
}

}  // namespace game
