#include "game/services/ads_manager.h"

#include "game/services/single_instance.h"

namespace game {

void AdsManager::Awake() { ClaimInstance(this, instance, true); }

}  // namespace game
