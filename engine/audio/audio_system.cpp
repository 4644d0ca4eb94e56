/*
 * Drives the audio of a world once per frame and reports on it. A hook in the animation phase runs
 * Tick, which serves the load queue and then advances the registered sources. AudioListener's
 * calls read and write the pause and volume of the current world's system, and AudioMixerReport
 * reads the same pause flag and source list to describe what is playing.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer_report.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

#include <fmt/format.h>

namespace engine {
namespace detail {

// After animation events at the default order, so sounds they start advance this frame.
constexpr int kAudioHookOrder = 100;

AudioSystem::AudioSystem(World& world) : world_(world) {
  hook_ = world_.AddHook(FramePhase::Animation, [this] { Tick(); }, kAudioHookOrder);
}

// The hook's lambda captures this, so it must not outlive the system.
AudioSystem::~AudioSystem() { world_.RemoveHook(hook_); }

AudioSystem* AudioSystem::Current() {
  World* w = World::CurrentOrNull();
  return w ? &w->Module<AudioSystem>() : nullptr;
}

void AudioSystem::Add(AudioSource* source) {
  // A source listed twice would advance twice per frame.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
  // Keeps the order of the remaining sources, which Playing reports in.
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void AudioSystem::Tick() {
  loads.LoadNext();
  const float dt = world_.time().unscaledDeltaTime;
  // Advancing runs no game code, so the list cannot change underneath.
  for (AudioSource* s : sources_) s->Advance(dt, paused);
}

}  // namespace detail

bool AudioListener::pause() {
  auto* s = detail::AudioSystem::Current();
  // Without a world nothing is paused, and SetPause has no effect.
  return s && s->paused;
}

void AudioListener::SetPause(bool value) {
  if (auto* s = detail::AudioSystem::Current()) s->paused = value;
}

float AudioListener::volume() {
  auto* s = detail::AudioSystem::Current();
  return s ? s->volume : 1.0f;
}

void AudioListener::SetVolume(float value) {
  if (auto* s = detail::AudioSystem::Current()) s->volume = std::clamp(value, 0.0f, 1.0f);
}

std::vector<PlayingSound> AudioMixerReport::Playing() {
  std::vector<PlayingSound> out;
  auto* sys = detail::AudioSystem::Current();
  if (!sys) return out;
  const bool paused = sys->paused;
  for (const AudioSource* s : sys->sources()) {
    // A source held by its own Pause is left out, while one held by the listener is still listed,
    // as not audible.
    if (s->isPaused()) continue;
    const bool held = paused && !s->ignoreListenerPause();
    const std::string& object = s->gameObject()->name();
    const float volume = s->effectiveVolume();
    if (s->playState() != AudioSource::PlayState::Stopped) {
      // The clip cannot be null here: CanPlay refuses to start without one, and SetClip stops the
      // source before replacing it.
      const bool audible = s->playState() == AudioSource::PlayState::Playing && !held && s->clip()->isLoaded();
      out.push_back({object, s->clip()->name(), volume, s->time(), false, audible});
    }
    for (const auto& shot : s->oneShots())
      out.push_back({object, shot.clip->name(), volume * shot.volumeScale, shot.time, true,
                     !held && shot.clip->isLoaded()});
  }
  return out;
}

std::string AudioMixerReport::Describe() {
  std::string text;
  for (const PlayingSound& p : Playing()) {
    text += fmt::format("{}: {}{} t={:.2f} vol={:.2f}{}\n", p.objectName, p.clipName, p.oneShot ? " (one-shot)" : "",
                        p.time, p.volume, p.audible ? "" : " (silent)");
  }
  return text;
}

}  // namespace engine
