#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/core/event.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game::Tarnwick {

/// Sits on an animator's object and owns the string event its states' SMB_Event behaviours send.
class Comp_SMBEventCurrator : public engine::Behaviour {
 public:
  /// Logs every event sent.
  bool m_debug = false;
  engine::Event<std::string> m_event;

  engine::Event<std::string>& Event() { return m_event; }
  /// The curator's own listener: logs the name while m_debug is set.
  void OnSMBEvent(std::string eventName);

  void Awake() override;

  static void Reflect(engine::TypeBuilder<Comp_SMBEventCurrator>& t);
};

}  // namespace game::Tarnwick
