#pragma once

#include <string>
#include <vector>

#include "engine/anim/state_behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
struct AnimatorStateInfo;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::Tarnwick {

class Comp_SMBEventCurrator;

/// When a state event is sent.
enum class SMBTiming { OnEnter = 0, OnExit = 1, OnUpdate = 2, OnEnd = 3 };

/// Turns the progress of an animator state into named events sent through the curator on the
/// animator's object: at entry, from a frame on, at the last frame and at exit.
class SMB_Event : public engine::StateBehaviour {
 public:
  /// One named event of the state.
  struct SMBEvent {
    /// Already sent during this visit of the state.
    bool fired = false;
    std::string eventName;
    SMBTiming timing = SMBTiming::OnEnter;
    /// For OnUpdate: the frame at or after which it is sent.
    float onUpdateFrame = 1;

    static void Reflect(engine::TypeBuilder<SMBEvent>& t);
  };

  /// Frame count of the state's clip, taken at entry.
  int m_totalFrames = 0;
  int m_currentFrame = 0;
  /// Normalised time the frames are counted from (capped at 1 unless a parameter drives it).
  float m_normalizedTime = 0;
  float m_normalizedTimeUncapped = 0;
  /// Float parameter that drives the state's time instead, when the animator has it.
  std::string m_motionTime;
  std::vector<SMBEvent> Events;
  bool m_hasParam = false;
  engine::Ref<Comp_SMBEventCurrator> m_eventCurrator;

  SMB_Event() = default;
  SMB_Event(std::vector<SMBEvent> events, std::string motionTime = {})
      : m_motionTime(std::move(motionTime)), Events(std::move(events)) {}

  void OnStateEnter(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

  /// Whether the animator has a parameter of exactly this name (never for a blank one).
  static bool HasParameter(const engine::Animator* animator, const std::string& parameter);
  /// Frames of the clip the layer plays (the incoming state's during a transition); 0 without a clip.
  static int GetTotalFrames(const engine::Animator* animator, int layerIndex);
  /// The state's normalised time, capped at 1.
  static float GetNormalizedTime(const engine::AnimatorStateInfo& stateInfo);
  static int GetCurrentFrame(int totalFrames, float normalizedTime);

 private:
  void UpdateTime(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo);
  void Send(SMBEvent& e);
};

/// The climbing moves' state events, registered as state behaviours "SMB_Event.<Move>" that
/// controllers name on their move states.
void RegisterClimbStateEvents();

}  // namespace game::Tarnwick
