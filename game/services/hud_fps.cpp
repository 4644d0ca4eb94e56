#include "game/services/hud_fps.h"

#include <fmt/format.h>

#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"

namespace game {

using namespace engine;

void HUDFPS::Start() {
  timeleft = updateInterval;
  text = Ref<RichText>(GetComponent<RichText>());
}

// Unscaled time, so the readout is the real frame rate and goes on while the game is paused.
void HUDFPS::Update() { Tick(Time::unscaledDeltaTime(), Time::timeScale()); }

void HUDFPS::Tick(float dt, float timeScale) {
  if (dt <= 0) return;
  timeleft -= dt;
  accum += timeScale / dt;
  ++frames;
  if (timeleft > 0) return;
  if (debuggg)
    if (RichText* t = text.Get()) t->SetText(fmt::format("{:.2f} FPS", accum / static_cast<float>(frames)));
  timeleft = updateInterval;
  accum = 0;
  frames = 0;
}

void HUDFPS::Reflect(TypeBuilder<HUDFPS>& t) {
  t.Field("updateInterval", &HUDFPS::updateInterval).Field("debuggg", &HUDFPS::debuggg);
}

}  // namespace game
