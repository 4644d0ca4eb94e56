#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// Adverts. Not built yet.
class AdsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsManager> instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() { instance.Reset(); }
  void Awake() override;
  void onStart() { NotBuilt("AdsManager::onStart"); }
};

}  // namespace game
