#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/reflect/asset_ref.h"

namespace engine {

template <class T>
class TypeBuilder;

namespace detail {
class AudioSystem;
}

/// Plays clips on a game object. Playback time advances each frame by the unscaled frame time
/// times the pitch. A clip whose data is not loaded plays silently: time still advances and it
/// still ends, so game logic behaves the same. Disabling the source or deactivating its object
/// stops it; while AudioListener::pause() is on, sources that do not ignore it hold their place.
/// From content the clip and the mixer group are stored by path and taken on Awake.
class AudioSource : public ToggleableComponent {
 public:
  explicit AudioSource(std::shared_ptr<AudioClip> clip = nullptr) : clip_(std::move(clip)), clipAsset_(clip_, {}) {}

  /// Main clip; changing it stops the source.
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  /// Loudness 0..1.
  float volume() const { return volume_; }
  void SetVolume(float value);
  /// Playback speed, -3..3; negative plays backwards.
  float pitch() const { return pitch_; }
  void SetPitch(float value);
  bool mute() const { return mute_; }
  void SetMute(bool value) { mute_ = value; }
  bool loop() const { return loop_; }
  void SetLoop(bool value) { loop_ = value; }
  /// 0 is the most important, 256 the least.
  int priority() const { return priority_; }
  void SetPriority(int value);
  /// 0 is flat 2D, 1 fully 3D.
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float value);
  const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    groupRef_ = AudioMixerGroupRef::Of(group);
    group_ = std::move(group);
  }
  /// Keeps playing while the listener is paused (menus, pause music).
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void SetIgnoreListenerPause(bool value) { ignoreListenerPause_ = value; }
  /// Plays the clip each time the source becomes enabled and active.
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

  /// Playback position of the main clip in seconds.
  float time() const { return time_; }
  /// Moves the playback position, clamped to the clip; a position set while stopped is where Play starts.
  void SetTime(float seconds);

  /// Where the main clip is: stopped, waiting out a Play delay, or playing (Pause is separate).
  enum class PlayState { Stopped, Delayed, Playing };
  PlayState playState() const { return state_; }
  /// Main clip playing or waiting out a delay, or any one-shot sounding; false while paused.
  /// Stays true while the listener pause holds the source.
  bool isPlaying() const { return !paused_ && (state_ != PlayState::Stopped || !oneShots_.empty()); }
  /// Held by Pause until UnPause, Play or Stop.
  bool isPaused() const { return paused_; }

  /// Starts the main clip: from the start, or from a position set with SetTime while stopped.
  /// Needs a clip and an enabled, active source (else a warning).
  void Play();
  /// Play after `delaySeconds` of unscaled time; isPlaying is true during the wait.
  void Play(float delaySeconds);
  void PlayDelayed(float delaySeconds) { Play(delaySeconds); }
  /// Plays a clip once on top of the main clip, at volume() × volumeScale; the main clip is untouched.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  /// Stops the main clip (position back to 0) and every one-shot.
  void Stop();
  /// Holds the main clip and the one-shots where they are.
  void Pause();
  void UnPause() { paused_ = false; }

  /// volume × (mute ? 0 : 1) × the mixer group's gain.
  float effectiveVolume() const;

  /// A one-shot sound in flight.
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1;
    float time = 0;
  };
  const std::vector<OneShot>& oneShots() const { return oneShots_; }

  /// Takes the stored clip and mixer group, and brings stored numbers into range (with a warning).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Stored fields, for content (see audio_registry.h).
  static void Reflect(TypeBuilder<AudioSource>& t);

 private:
  friend class detail::AudioSystem;
  // Moves playback on by `seconds` of unscaled time; called by the audio system each frame.
  void Advance(float seconds, bool listenerPaused);
  bool CanPlay(const char* what, const AudioClip* clip) const;
  void StopClip();
  // Whether position `t` has run off the end it is heading for.
  bool PastEnd(float t, float length) const;

  std::shared_ptr<AudioClip> clip_;
  /// The clip as stored: loaded by path on Awake, or holding clip_ so copies share it.
  AssetRef<AudioClip> clipAsset_;
  std::shared_ptr<AudioMixerGroup> group_;
  AudioMixerGroupRef groupRef_;
  float volume_ = 1, pitch_ = 1, spatialBlend_ = 0;
  int priority_ = 128;
  bool mute_ = false, loop_ = false, ignoreListenerPause_ = false, playOnAwake_ = true;
  PlayState state_ = PlayState::Stopped;
  bool paused_ = false;
  float time_ = 0;
  float delay_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
