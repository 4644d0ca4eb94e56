#pragma once

#include "engine/core/core.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Sets the application's target frame rate when created.
class ApplicationFramerateController : public engine::Behaviour {
 public:
  int MaxFPS = 30;

  void Awake() override;

  static void Reflect(engine::TypeBuilder<ApplicationFramerateController>& t);
};

}  // namespace game
