#pragma once

#include <map>
#include <memory>

#include "engine/core/core.h"

namespace game {

class EquipmentPassport;

/// Pending gold: every item created in the scene and every NPC death adds a price-based amount,
/// which the victory panel pays out on a claim.
class GoldManager : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// The gold waiting for a claim; lives for the process, never saved.
  static inline int lastGoldValue = 0;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { lastGoldValue = 0; }

  /// Amount added for a record counted for the `count`-th time (count from 1).
  static int GoldFor(const EquipmentPassport& pass, int count);
  /// Adds to the pending gold, held at the int limit.
  static void AddPending(int amount);

  void OnEnable() override;
  void OnDisable() override;

  /// One creation or death of the record: counts it and adds its amount to the pending gold.
  void OnEquipmentChange(PassportPtr pass);
  /// How many times the record has been counted here (0 when never).
  int CountOf(const PassportPtr& pass) const;

 private:
  /// Records by identity; a weak key keeps a gone record's slot from matching a new one at the same
  /// address.
  std::map<std::weak_ptr<EquipmentPassport>, int, std::owner_less<std::weak_ptr<EquipmentPassport>>> CreatedPass;
  /// Size at which records that are gone are dropped from the map next.
  size_t pruneAt = 64;
};

}  // namespace game
