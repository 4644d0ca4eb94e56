/*
 * Funnels each kind of analytics event through one queue-or-send path. The public methods pack
 * their arguments into a QueuedEvent and pass it to Submit, which hands it to Send once the
 * provider is ready and stores it in events_stack before that. Start subscribes to the readiness
 * event and then initialises the provider; the readiness handler replays the queue in order.
 * Once-only events are filtered by a preference key, with a second check among the events still
 * queued.
 */
#include "game/services/f_analytics.h"

#include <fmt/format.h>

#include "engine/prefs/preferences.h"
#include "game/services/single_instance.h"

namespace game {

namespace {

// Gives the value in the form used for markers, so the integer 5 and the text "5" count as the
// same once-only event.
std::string ValueText(const FAnalytics::QueuedEvent& e) {
  return e.kind == FAnalytics::QueuedEvent::Kind::Text ? e.text : std::to_string(e.value);
}

// Both events must be once-only; an ordinary event with the same name and value is never treated
// as a duplicate.
bool SameMarker(const FAnalytics::QueuedEvent& a, const FAnalytics::QueuedEvent& b) {
  return a.isOnlyFirstTime && b.isOnlyFirstTime && a.name == b.name && a.parameter == b.parameter &&
         ValueText(a) == ValueText(b);
}

}  // namespace

void FAnalytics::Awake() {
  if (!ClaimInstance(this, Instance, true)) return;
  // IAnalytics is a separate interface, so a cast across to Component is needed before the object
  // can be held in a Ref.
  if (IAnalytics* p = GetComponent<IAnalytics>())
    provider = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(p));
  else
    engine::Log::Error("FAnalytics: no analytics provider on {}; events wait unsent", gameObject()->name());
}

void FAnalytics::Start() {
  // Awake may have refused this object the instance, in which case it must not subscribe or start
  // a provider.
  if (Instance.Get() != this) return;
  // Subscribing comes first, because a provider that reports readiness inside its own Init would
  // otherwise go unheard.
  Init();
  if (IAnalytics* p = Provider()) p->Init();
}

void FAnalytics::OnDestroy() { IAnalytics::OnInitialized.Remove(this, &FAnalytics::OnAnalyticsInitialized); }

void FAnalytics::Init() {
  // Start runs once, but Init is public: keep one subscription.
  IAnalytics::OnInitialized.Remove(this, &FAnalytics::OnAnalyticsInitialized);
  IAnalytics::OnInitialized.Add(this, &FAnalytics::OnAnalyticsInitialized);
}

IAnalytics* FAnalytics::Provider() const { return dynamic_cast<IAnalytics*>(provider.Get()); }

// For example, the name "level", parameter "id" and value "3" give "level_id_3". Changing this
// format would make events already sent on a device count as new.
std::string FAnalytics::MarkerKey(const std::string& name, const std::string& parameter, const std::string& value) {
  return fmt::format("{0}_{1}_{2}", name, parameter, value);
}

void FAnalytics::LogEvent(const std::string& val_name, const std::string& param_name, int64_t val,
                          bool isOnlyFirstTime) {
  // The braces fill QueuedEvent by position: kind, name, parameter, text, value, level, once-only
  // flag, parameters. Reordering the struct's fields would silently swap value and level here and
  // in the methods below.
  Submit({QueuedEvent::Kind::Integer, val_name, param_name, {}, val, 0, isOnlyFirstTime, {}});
}

void FAnalytics::LogEvent(const std::string& val_name, const std::string& param_name, const std::string& val,
                          bool isOnlyFirstTime) {
  Submit({QueuedEvent::Kind::Text, val_name, param_name, val, 0, 0, isOnlyFirstTime, {}});
}

void FAnalytics::LogEvent(const std::string& val_name, std::vector<engine::AnalyticsParameter> parameters) {
  Submit({QueuedEvent::Kind::Parameters, val_name, {}, {}, 0, 0, false, std::move(parameters)});
}

void FAnalytics::SpendVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) {
  Submit({QueuedEvent::Kind::Spend, {}, {}, virtualCurrencyName, val, 0, false, {}});
}

void FAnalytics::EarnVirtualCurrency(const std::string& virtualCurrencyName, int64_t val) {
  Submit({QueuedEvent::Kind::Earn, {}, {}, virtualCurrencyName, val, 0, false, {}});
}

void FAnalytics::LevelUp(int64_t val) { Submit({QueuedEvent::Kind::LevelUp, {}, {}, {}, val, 0, false, {}}); }

void FAnalytics::PostScore(const std::string& fishType, int64_t level, int64_t score) {
  // The fish type travels in text and the score in value, with level in its own field; Send
  // unpacks them in the provider's order.
  Submit({QueuedEvent::Kind::PostScore, {}, {}, fishType, score, level, false, {}});
}

void FAnalytics::Submit(QueuedEvent event) {
  // Sorts out once-only events sent earlier, perhaps in a previous run, before they can take up
  // room in the queue.
  if (event.isOnlyFirstTime && engine::Preferences::HasKey(MarkerKey(event.name, event.parameter, ValueText(event))))
    return;
  if (isAnalyticInitialized) {
    Send(event);
    return;
  }
  // Markers are written only on sending, so a repeat of an event still waiting has to be found in
  // the queue itself.
  for (const QueuedEvent& q : events_stack)
    if (SameMarker(q, event)) return;
  // With 256 events waiting, the next one pushes out the oldest and the size stays at 256. A
  // once-only event dropped this way has no marker yet, so it can be logged again later.
  if (events_stack.size() >= kMaxQueuedEvents) {
    engine::Log::Warning("FAnalytics: {} events wait for the provider; dropped the oldest ({})", events_stack.size(),
                         events_stack.front().name.empty() ? "a standard event" : events_stack.front().name);
    events_stack.pop_front();
  }
  events_stack.push_back(std::move(event));
}

void FAnalytics::Send(const QueuedEvent& e) {
  IAnalytics* p = Provider();
  // Leaves before the marker is written, so a once-only event is not marked as sent when there is
  // no provider.
  if (!p) return;
  if (e.isOnlyFirstTime) {
    const std::string key = MarkerKey(e.name, e.parameter, ValueText(e));
    if (engine::Preferences::HasKey(key)) return;
    // Only the key's presence is tested, so the stored 0 has no meaning of its own.
    engine::Preferences::SetInt(key, 0);
  }
  using K = QueuedEvent::Kind;
  // One trace line per event handed over, so a headless run's log shows them.
  switch (e.kind) {
    case K::Integer:
    case K::Text: engine::Log::Info("analytics: {} {} {}", e.name, e.parameter, ValueText(e)); break;
    case K::Spend: engine::Log::Info("analytics: spend_virtual_currency {} {}", e.text, e.value); break;
    case K::Earn: engine::Log::Info("analytics: earn_virtual_currency {} {}", e.text, e.value); break;
    case K::LevelUp: engine::Log::Info("analytics: level_up {}", e.value); break;
    case K::PostScore: engine::Log::Info("analytics: post_score {} {} {}", e.text, e.level, e.value); break;
    case K::Parameters: {
      std::string list;
      for (const auto& param : e.parameters) list += fmt::format(" {}={}", param.name, param.ValueText());
      engine::Log::Info("analytics: {}{}", e.name, list);
      break;
    }
  }
  // Each kind reads only the fields its public method filled in; a new kind needs a case here and
  // in the trace above.
  switch (e.kind) {
    case K::Integer: p->AnalyticsEvent(e.name, e.parameter, e.value); break;
    case K::Text: p->AnalyticsEvent(e.name, e.parameter, e.text); break;
    case K::Spend: p->SpendVirtualCurrency(e.text, e.value); break;
    case K::Earn: p->EarnVirtualCurrency(e.text, e.value); break;
    case K::LevelUp: p->LevelUp(e.value); break;
    case K::PostScore: p->PostScore(e.text, e.level, e.value); break;
    case K::Parameters: p->AnalyticsEvent(e.name, e.parameters); break;
  }
}

void FAnalytics::OnAnalyticsInitialized() {
  if (isAnalyticInitialized) return;
  // Set before the replay, so an event logged while the replay runs is sent directly instead of
  // being queued with no later replay to empty it.
  isAnalyticInitialized = true;
  std::deque<QueuedEvent> waiting;
  // The replay walks a local queue, so events_stack is already empty and nothing called from Send
  // can alter the sequence being walked.
  waiting.swap(events_stack);
  for (const QueuedEvent& e : waiting) Send(e);
}

}  // namespace game
