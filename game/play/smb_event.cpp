/*
 * Sends named events as an animator state plays. OnStateEnter comes first, since it finds the
 * curator, checks the motion-time parameter, measures the clip and clears the fired flags that the
 * later callbacks rely on. OnStateUpdate then recomputes the current frame and sends the events
 * that have come due, and OnStateExit sends those meant for leaving. Without a curator on the
 * animator's object nothing is sent, though the time fields are still updated.
 */
#include "game/play/smb_event.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/animator.h"
#include "engine/math/mathf.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/play/comp_smb_event_currator.h"

namespace game::Tarnwick {

void SMB_Event::SMBEvent::Reflect(engine::TypeBuilder<SMBEvent>& t) {
  t.Field("fired", &SMBEvent::fired)
      .Field("eventName", &SMBEvent::eventName)
      .Field("timing", &SMBEvent::timing)
      .Field("onUpdateFrame", &SMBEvent::onUpdateFrame);
}

bool SMB_Event::HasParameter(const engine::Animator* animator, const std::string& parameter) {
  // An empty name counts as blank too, because all_of is true for an empty range. The unsigned
  // char parameter matters, as std::isspace is undefined for negative values.
  if (!animator || std::all_of(parameter.begin(), parameter.end(), [](unsigned char c) { return std::isspace(c); }))
    return false;
  const auto& controller = animator->runtimeAnimatorController();
  if (!controller) return false;
  return std::any_of(controller->parameters.begin(), controller->parameters.end(),
                     [&](const engine::AnimatorControllerParameter& p) { return p.name == parameter; });
}

int SMB_Event::GetTotalFrames(const engine::Animator* animator, int layerIndex) {
  if (!animator) return 0;
  std::vector<engine::AnimatorClipInfo> clips = animator->GetNextAnimatorClipInfo(layerIndex);
  if (clips.empty()) clips = animator->GetCurrentAnimatorClipInfo(layerIndex);
  if (clips.empty() || !clips.front().clip) return 0;
  const engine::AnimationClip& clip = *clips.front().clip;
  // A clip of 1.2 seconds at 30 frames per second gives 36 frames.
  return engine::MathF::RoundToInt(clip.length * clip.frameRate);
}

float SMB_Event::GetNormalizedTime(const engine::AnimatorStateInfo& stateInfo) {
  return stateInfo.normalizedTime > 1 ? 1.0f : stateInfo.normalizedTime;
}

int SMB_Event::GetCurrentFrame(int totalFrames, float normalizedTime) {
  // Rounding reaches the last frame slightly early: with 36 frames, a normalised time of 0.99
  // gives 35.64 and so frame 36.
  return engine::MathF::RoundToInt(static_cast<float>(totalFrames) * normalizedTime);
}

void SMB_Event::UpdateTime(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo) {
  m_normalizedTimeUncapped = stateInfo.normalizedTime;
  // A looping state's time of 2.3 is capped to 1 here, while the uncapped field keeps 2.3. A
  // parameter's value is taken as it is, without the cap.
  m_normalizedTime = m_hasParam ? animator->GetFloat(m_motionTime) : GetNormalizedTime(stateInfo);
  m_currentFrame = GetCurrentFrame(m_totalFrames, m_normalizedTime);
}

void SMB_Event::Send(SMBEvent& e) {
  e.fired = true;
  if (Comp_SMBEventCurrator* curator = m_eventCurrator.Get()) curator->m_event.Invoke(e.eventName);
}

void SMB_Event::OnStateEnter(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) {
  m_hasParam = HasParameter(animator, m_motionTime);
  m_eventCurrator = animator->GetComponent<Comp_SMBEventCurrator>();
  // Has to precede UpdateTime, which multiplies by this count to get the current frame.
  m_totalFrames = GetTotalFrames(animator, layerIndex);
  UpdateTime(animator, stateInfo);
  if (!m_eventCurrator) return;
  for (SMBEvent& e : Events) {
    e.fired = false;
    if (e.timing == SMBTiming::OnEnter) Send(e);
  }
}

void SMB_Event::OnStateUpdate(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int) {
  UpdateTime(animator, stateInfo);
  if (!m_eventCurrator) return;
  for (SMBEvent& e : Events) {
    // Keeps an event to one sending per visit of the state. Frames may be skipped between updates,
    // so the tests below are "at or after": an event set for frame 10 goes out when the count
    // jumps from 8 to 12.
    if (e.fired) continue;
    // Without a clip both counts are 0, so an OnEnd event goes out at the first update.
    if (e.timing == SMBTiming::OnEnd && m_currentFrame >= m_totalFrames) Send(e);
    else if (e.timing == SMBTiming::OnUpdate && e.onUpdateFrame <= static_cast<float>(m_currentFrame)) Send(e);
  }
}

void SMB_Event::OnStateExit(engine::Animator*, const engine::AnimatorStateInfo&, int) {
  if (!m_eventCurrator) return;
  // OnUpdate and OnEnd events whose frame was not reached before the state was left are not made
  // up for here.
  for (SMBEvent& e : Events)
    if (e.timing == SMBTiming::OnExit) Send(e);
}

void RegisterClimbStateEvents() {
  using T = SMBTiming;
  struct Preset {
    const char* move;
    std::vector<SMB_Event::SMBEvent> events;
  };
  // Each move opens its matching window as it starts and reports its end at its last frame.
  const Preset presets[] = {
      {"StepUp", {{false, "StepUpEnter", T::OnEnter, 1}, {false, "StepUpExit", T::OnEnd, 1}}},
      {"Vault", {{false, "VaultEnter", T::OnEnter, 1}, {false, "VaultExit", T::OnEnd, 1}}},
      {"ClimbUp", {{false, "ClimbUpEnter", T::OnEnter, 1}, {false, "ClimbUpExit", T::OnEnd, 1}}},
      {"StandToFreeHang", {{false, "StandToFreeHangEnter", T::OnEnter, 1}, {false, "StandToFreeHangExit", T::OnEnd, 1}}},
      {"Drop", {{false, "DropEnter", T::OnEnter, 1}, {false, "DropExit", T::OnEnd, 1}}},
  };
  for (const Preset& p : presets) {
    // The factory captures its own copy because the presets end with this function. Each behaviour
    // it makes copies the list again, so fired flags are not shared between animators.
    std::vector<SMB_Event::SMBEvent> events = p.events;
    engine::StateBehaviours::Register(std::string("SMB_Event.") + p.move,
                                      [events] { return std::make_unique<SMB_Event>(events); });
  }
  engine::StateBehaviours::Register<SMB_Event>("SMB_Event");
}

}  // namespace game::Tarnwick
