#include "game/services/services_types.h"

#include "engine/reflect/type_registry.h"
#include "game/services/easy_localizer.h"
#include "game/services/hud_fps.h"
#include "game/services/sound_manager.h"
#include "game/services/zorvane_ads.h"

namespace game {

void RegisterServicesTypes() {
  engine::TypeRegistry::Register<EasyLocalizerSpace::EasyText>("EasyText");
  engine::TypeRegistry::Register<EasyLocalizerSpace::EasyLocalizer>("EasyLocalizer");
  engine::TypeRegistry::Register<SoundManager>("SoundManager");
  engine::TypeRegistry::Register<SoundManagerSettings>("SoundManagerSettings");
  engine::TypeRegistry::Register<HUDFPS>("HUDFPS");
  engine::TypeRegistry::Register<ZorvaneAds>("ZorvaneAds");
}

}  // namespace game
