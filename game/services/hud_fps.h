#pragma once

#include "engine/core/core.h"

namespace engine {
class RichText;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// A frame-rate readout: the mean of time scale over frame time, shown every `updateInterval`.
class HUDFPS : public engine::Behaviour {
 public:
  /// Seconds between two readouts.
  float updateInterval = 0.5f;
  /// Whether the readout is written.
  bool debuggg = true;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  engine::Ref<engine::RichText> text;

  void Start() override;
  void Update() override;
  /// One frame of `dt` unscaled seconds at `timeScale`; a frame of no time is skipped.
  void Tick(float dt, float timeScale);

  static void Reflect(engine::TypeBuilder<HUDFPS>& t);
};

}  // namespace game
