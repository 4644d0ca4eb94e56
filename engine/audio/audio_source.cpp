/*
 * Runs a source's playback as a small state machine plus a list of one-shots. Play and PlayOneShot
 * check that the source may sound and set the start position, Advance moves the positions on, and
 * StopClip or Stop brings it to rest. The main clip and the one-shots share the pitch and the
 * pause flag, while delay and looping concern the main clip alone. OnEnable and OnDisable join and
 * leave the audio system's list, which drives Advance.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// Setting the same clip again leaves playback undisturbed. A different one stops the main clip but
// not the one-shots, and clipAsset_ is renewed to match clip_.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  StopClip();
  clip_ = std::move(clip);
  clipAsset_ = AssetRef<AudioClip>(clip_, {});
}

void AudioSource::SetVolume(float value) { volume_ = std::clamp(value, 0.0f, 1.0f); }
void AudioSource::SetPitch(float value) { pitch_ = std::clamp(value, -3.0f, 3.0f); }
void AudioSource::SetPriority(int value) { priority_ = std::clamp(value, 0, 256); }
void AudioSource::SetSpatialBlend(float value) { spatialBlend_ = std::clamp(value, 0.0f, 1.0f); }

void AudioSource::SetTime(float seconds) {
  const float length = clip_ ? clip_->length() : 0.0f;
  time_ = std::clamp(seconds, 0.0f, length);
}

float AudioSource::effectiveVolume() const {
  if (mute_) return 0.0f;
  return volume_ * (group_ ? group_->linearVolume() : 1.0f);
}

bool AudioSource::CanPlay(const char* what, const AudioClip* clip) const {
  if (!clip) {
    Log::Warning("{} on the audio source of '{}' has no clip", what, name());
    return false;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("{} on the audio source of '{}': the source is disabled or its object inactive", what, name());
    return false;
  }
  return true;
}

void AudioSource::Play() { Play(0.0f); }

void AudioSource::Play(float delaySeconds) {
  if (!CanPlay("Play", clip_.get())) return;
  if (state_ != PlayState::Stopped || paused_) time_ = 0;  // playing again starts over
  // Position 0 already counts as the end for a negative pitch, so without this the next Advance
  // would stop a clip that does not loop.
  if (pitch_ < 0 && time_ == 0) time_ = clip_->length();  // backwards starts at the end
  paused_ = false;
  delay_ = std::max(0.0f, delaySeconds);
  state_ = delay_ > 0 ? PlayState::Delayed : PlayState::Playing;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!CanPlay("PlayOneShot", clip.get())) return;
  // Taken before the push, which moves the clip pointer away.
  const float start = pitch_ < 0 ? clip->length() : 0.0f;
  oneShots_.push_back({std::move(clip), std::max(0.0f, volumeScale), start});
}

void AudioSource::StopClip() {
  state_ = PlayState::Stopped;
  time_ = 0;
  delay_ = 0;
  // The pause flag also holds the one-shots, so it stays set while some remain. Stop empties the
  // list first and so resets it.
  if (oneShots_.empty()) paused_ = false;
}

void AudioSource::Stop() {
  oneShots_.clear();
  StopClip();
}

void AudioSource::Pause() {
  if (state_ != PlayState::Stopped || !oneShots_.empty()) paused_ = true;
}

bool AudioSource::PastEnd(float t, float length) const { return pitch_ < 0 ? t <= 0 : t >= length; }

void AudioSource::Advance(float seconds, bool listenerPaused) {
  if (paused_ || (listenerPaused && !ignoreListenerPause_)) return;
  const float step = seconds * pitch_;

  // One-shots never loop; they drop off at either end of their clip.
  for (auto& shot : oneShots_) shot.time += step;
  std::erase_if(oneShots_, [this](const OneShot& s) { return PastEnd(s.time, s.clip->length()); });

  if (state_ == PlayState::Delayed) {
    // The wait runs in plain seconds, without the pitch. With 0.05 s left, a 0.2 s frame and pitch
    // 2, delay_ becomes -0.15 and the clip starts 0.3 s in.
    delay_ -= seconds;
    if (delay_ > 0) return;
    // The part of the frame after the wait already counts as playing.
    time_ += -delay_ * pitch_;
    delay_ = 0;
    state_ = PlayState::Playing;
  } else if (state_ == PlayState::Playing) {
    time_ += step;
  } else {
    return;
  }

  const float length = clip_ ? clip_->length() : 0.0f;
  // Covers a missing clip as well as an empty one, and must come before fmod, which gives NaN for
  // a zero length.
  if (length <= 0) {
    StopClip();
  } else if (loop_) {
    // fmod keeps the sign of time_: in a 2 s clip 5.5 wraps to 1.5, while -0.5 stays as it is and
    // needs the length added to give 1.5.
    time_ = std::fmod(time_, length);
    if (time_ < 0) time_ += length;
  } else if (PastEnd(time_, length)) {
    StopClip();
  }
}

namespace {

// Clamps a stored number into its range, warning when content gave one outside it.
template <class V>
void KeepInRange(V& value, V low, V high, const char* field, const std::string& object) {
  if (value >= low && value <= high) return;
  const V kept = std::clamp(value, low, high);
  Log::Warning("audio source of '{}': {} {} is out of range {}..{}, using {}", object, field, value, low, high, kept);
  value = kept;
}

}  // namespace

// A clip or group already set in code wins over the stored one. The numbers are checked here
// because Reflect binds the fields directly, past the clamping setters.
void AudioSource::Awake() {
  if (!clip_ && !clipAsset_.empty()) clip_ = clipAsset_.Get();
  if (!group_ && !groupRef_.empty()) group_ = groupRef_.Resolve();
  KeepInRange(volume_, 0.0f, 1.0f, "volume", name());
  KeepInRange(pitch_, -3.0f, 3.0f, "pitch", name());
  KeepInRange(spatialBlend_, 0.0f, 1.0f, "spatialBlend", name());
  KeepInRange(priority_, 0, 256, "priority", name());
}

void AudioSource::OnEnable() {
  if (auto* sys = detail::AudioSystem::Current()) sys->Add(this);
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* sys = detail::AudioSystem::Current()) sys->Remove(this);
}

}  // namespace engine
