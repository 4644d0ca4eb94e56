#pragma once

#include <string>

#include "engine/math/vector.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Saved state of one live item. Every field but workingTime is stored, in this order.
struct EqPassSerializable {
  std::string id;
  int workingTime = 0;  // not stored
  int healthAmount = 0;
  int damage = 0;
  int maxHealth = 0;
  float itemRadius = 0;
  float itemSpeed = 0;
  int order = 0;
  int num = 0;
  int recipeNum = 0;
  std::string recipeNumStr;
  int workingTimeEnd = 0;
  std::string miningTime;
  std::string playerName;
  std::string prefabName;
  std::string miningTimeEnd;
  int amount = 0;
  std::string parentStr;
  int capacity = 0;
  int minLevel = 0;
  bool isInVillage = false;
  bool CanUse = false;
  std::string EffectName;
  std::string DeathEffectName;
  bool isActive = false;
  bool isDead = false;
  bool isLocked = false;
  int photonViewId = 0;
  engine::Vector3 pos;
  engine::Vector3 rot;
  float scale = 0;

  /// A field-by-field copy (workingTime included).
  EqPassSerializable Clone() const { return *this; }
  /// Whether every field (workingTime included) equals the other's, floats bit for bit, so equal
  /// states always have equal stored text.
  bool SameAs(const EqPassSerializable& o) const;

  static void Reflect(engine::TypeBuilder<EqPassSerializable>& t);
};

}  // namespace game
