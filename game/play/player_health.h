#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/reflect/asset_ref.h"
#include "game/equipment/player_survival_health.h"

namespace engine {
class Material;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class PlayerAnimator;

/// The player avatar's survival health: hears the motor's fall damage while enabled and tells the
/// equipment relay when health changes. Live only once started.
class PlayerHealth : public engine::Behaviour {
 public:
  using Indicator = std::tuple<HealthStates, std::shared_ptr<engine::Material>, bool>;

  /// The avatar's item record, given at start.
  std::shared_ptr<EquipmentPassport> player;
  engine::Ref<PlayerAnimator> playerAnimator;
  /// The survival values; a default set when the content gives none.
  std::shared_ptr<PlayerSurvivalHealth> playerSurvivalHealth;
  engine::AssetRef<engine::Material> cold;
  engine::AssetRef<engine::Material> hungry;
  engine::AssetRef<engine::Material> thirst;
  float increaser = 0;
  bool isInit = false;
  std::vector<Indicator> indicatorsTuple;

  /// Raised with the survival values and the player's item after start and after a revive.
  static inline engine::Event<std::shared_ptr<PlayerSurvivalHealth>, std::shared_ptr<EquipmentPassport>>
      onHealthChanged;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { onHealthChanged.Clear(); }

  /// Takes the avatar's record, loads the survival values and tells the relay.
  void onStart(std::shared_ptr<EquipmentPassport> person);
  /// A fall landed; only checks whether the avatar survives it.
  void FallDamage(float distance);
  /// Above the lowest health level, or else dies (once: a record already dead stays dead quietly).
  bool isAlive();
  void ResetIndicators();
  void GetHit(int damage);
  void Death();
  /// Back to full health, saved, with the revive animation.
  void Revive();
  /// The first value of the survival data's health entry; 1 when there is none.
  float HealthLevel() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(engine::TypeBuilder<PlayerHealth>& t);
};

}  // namespace game
