/*
 * Compares saved item states and registers their fields for storing. SameAs decides whether two
 * states would give the same stored text, and Reflect sets which fields make up that text and in
 * what order. Both list the fields by hand, so a field added to the struct has to be added to each
 * of them, or a change to it would go unnoticed or unsaved.
 */
#include "game/equipment/eq_pass_serializable.h"

#include <bit>
#include <cstdint>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

namespace {

// Bit for bit: 0.0 and -0.0 are stored differently, and a NaN never matches (so it is always re-encoded).
bool Same(float a, float b) { return a == b && std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// One differing component is enough: (0.0, 1, 2) and (-0.0, 1, 2) compare equal with == but differ
// here, because the sign bit of x differs.
bool Same(engine::Vector3 a, engine::Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

}  // namespace

// Stops at the first difference. The guarantee runs one way only: equal states give equal text,
// but two states that differ just in workingTime count as different although that field is not
// stored.
bool EqPassSerializable::SameAs(const EqPassSerializable& o) const {
  return id == o.id && workingTime == o.workingTime && healthAmount == o.healthAmount && damage == o.damage &&
         maxHealth == o.maxHealth && Same(itemRadius, o.itemRadius) && Same(itemSpeed, o.itemSpeed) &&
         order == o.order && num == o.num && recipeNum == o.recipeNum && recipeNumStr == o.recipeNumStr &&
         workingTimeEnd == o.workingTimeEnd && miningTime == o.miningTime && playerName == o.playerName &&
         prefabName == o.prefabName && miningTimeEnd == o.miningTimeEnd && amount == o.amount &&
         parentStr == o.parentStr && capacity == o.capacity && minLevel == o.minLevel &&
         isInVillage == o.isInVillage && CanUse == o.CanUse && EffectName == o.EffectName &&
         DeathEffectName == o.DeathEffectName && isActive == o.isActive && isDead == o.isDead &&
         isLocked == o.isLocked && photonViewId == o.photonViewId && Same(pos, o.pos) && Same(rot, o.rot) &&
         Same(scale, o.scale);
}

void EqPassSerializable::Reflect(engine::TypeBuilder<EqPassSerializable>& t) {
  using S = EqPassSerializable;
  // The chain's order is the stored order, so moving an entry changes the text written for the
  // same state. Each name is a literal separate from the member, so renaming a member leaves its
  // registered name as it is. Exclude takes the name of a field registered before it.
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
