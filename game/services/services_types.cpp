/*
 * Binds the service components and the sound settings record to the string names the engine's type
 * registry keeps for them. It holds no state of its own and makes one Register call per type, so a
 * new service type needs its header included here and a line added below.
 */
#include "game/services/services_types.h"

#include "engine/reflect/type_registry.h"
#include "game/services/corner_popups.h"
#include "game/services/easy_localizer.h"
#include "game/services/hud_fps.h"
#include "game/services/sound_manager.h"
#include "game/services/zorvane_ads.h"
#include "game/services/loading_popup.h"
#include "game/services/middle_tips_popup.h"
#include "game/services/side_popups.h"
#include "game/services/simple_popup.h"

namespace game {

// The string is separate from the C++ name: renaming a class alone leaves its registered name as
// it was. EasyText and EasyLocalizer are registered without their EasyLocalizerSpace qualifier.
void RegisterServicesTypes() {
  engine::TypeRegistry::Register<EasyLocalizerSpace::EasyText>("EasyText");
  engine::TypeRegistry::Register<EasyLocalizerSpace::EasyLocalizer>("EasyLocalizer");
  engine::TypeRegistry::Register<SoundManager>("SoundManager");
  engine::TypeRegistry::Register<SoundManagerSettings>("SoundManagerSettings");
  engine::TypeRegistry::Register<HUDFPS>("HUDFPS");
  engine::TypeRegistry::Register<ZorvaneAds>("ZorvaneAds");
  engine::TypeRegistry::Register<SimplePopup>("SimplePopup");
  engine::TypeRegistry::Register<DialogPopup>("DialogPopup");
  engine::TypeRegistry::Register<Congrat>("Congrat");
  engine::TypeRegistry::Register<LoadingPopup>("LoadingPopup");
  engine::TypeRegistry::Register<MiddleTipsPopup>("MiddleTipsPopup");
  engine::TypeRegistry::Register<TopPopup>("TopPopup");
  engine::TypeRegistry::Register<TeasingPopup>("TeasingPopup");
  engine::TypeRegistry::Register<SimpleRotation>("SimpleRotation");
}

}  // namespace game
