/*
 * Logs, on request, the names sent through the event this component owns.
 */
#include "game/play/comp_smb_event_currator.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace game::Tarnwick {

// Subscribed whatever m_debug says: the flag is read per event, so switching it takes effect from
// the next one.
void Comp_SMBEventCurrator::Awake() { m_event.Add(this, &Comp_SMBEventCurrator::OnSMBEvent); }

void Comp_SMBEventCurrator::OnSMBEvent(std::string eventName) {
  if (m_debug) engine::Log::Info("{}: state event {}", gameObject()->name(), eventName);
}

void Comp_SMBEventCurrator::Reflect(engine::TypeBuilder<Comp_SMBEventCurrator>& t) {
  t.Field("m_debug", &Comp_SMBEventCurrator::m_debug);
}

}  // namespace game::Tarnwick
