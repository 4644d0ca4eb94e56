#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/services/sounds_titles.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// The clip name of each sound title that has one.
class SoundList {
 public:
  static const std::map<SoundsTitles, std::string>& SoundTitles();
  /// The title's clip name, or none when the title has no clip.
  static std::optional<std::string> ClipOf(SoundsTitles title);
};

/// The sound service's settings asset ("SoundManagerSettings") and the player's volumes and mutes.
class SoundManagerSettings {
 public:
  /// The listener pause follows the time scale.
  bool AutoPause = true;
  /// Factors applied to the player's volumes.
  float MusicVolumeCorrection = 1;
  float SoundVolumeCorrection = 1;
  /// Seconds of unscaled time a track takes to fade in or out.
  float MusicFadeTime = 2;
  engine::AudioMixerGroupRef MusicAudioMixerGroup;
  engine::AudioMixerGroupRef SoundAudioMixerGroup;
  /// Clips registered as preloaded at start.
  std::vector<engine::AssetRef<engine::AudioClip>> PreloadedLoadedClips;

  float _volumeMusic = 1;
  float _volumeSound = 1;
  bool _mutedMusic = false;
  bool _mutedSound = false;

  static constexpr const char* kMusicVolumeKey = "SM_MusicVolume";
  static constexpr const char* kSoundVolumeKey = "SM_SoundVolume";
  static constexpr const char* kMusicMuteKey = "SM_MusicMute";
  static constexpr const char* kSoundMuteKey = "SM_SoundMute";

  /// Reads the player's four settings from the preferences.
  void LoadSettings();
  /// Writes the player's four settings to the preferences.
  void SaveSettings() const;

  float GetMusicVolume() const { return _volumeMusic; }
  float GetSoundVolume() const { return _volumeSound; }
  bool GetMusicMuted() const { return _mutedMusic; }
  bool GetSoundMuted() const { return _mutedSound; }
  void SetMusicVolume(float volume);
  void SetSoundVolume(float volume);
  void SetMusicMuted(bool mute);
  void SetSoundMuted(bool mute);
  float GetMusicVolumeCorrected() const { return _volumeMusic * MusicVolumeCorrection; }
  float GetSoundVolumeCorrected() const { return _volumeSound * SoundVolumeCorrection; }

  static void Reflect(engine::TypeBuilder<SoundManagerSettings>& t);
};

class SoundManager;

/// One sound entry: a name and the audio source on its own object. The setters chain.
class SMSound {
 public:
  std::string Name;
  engine::Ref<engine::AudioSource> Source;
  /// Its clip is being loaded (or waits for the loading slot).
  bool IsLoading = false;
  engine::Coroutine LoadingRoutine;
  /// It holds the manager's single loading slot.
  bool IsPossessedLoading = false;
  float SelfVolume = 1;
  bool IsAttachedToTransform = false;
  engine::Ref<engine::Transform> Attach;
  /// The entry has a source.
  bool IsValid = false;

  float GetVolume() const { return SelfVolume; }
  SMSound& SetVolume(float volume);
  SMSound& SetLooped(bool looped);
  SMSound& SetPausable(bool pausable);
  SMSound& Set3D(bool is3D);
  SMSound& AttachToObject(engine::Transform* objectToAttach);
  SMSound& SetPosition(engine::Vector3 position);
  void Stop();
};

/// The sound service: short sounds by name or clip, one object per name reused for every play,
/// clips loaded one at a time, looping music with fades, the player's volumes in the preferences.
class SoundManager : public engine::Behaviour {
 public:
  /// A clip registered as loaded, with its use level.
  struct PreloadedClip {
    std::shared_ptr<engine::AudioClip> clip;
    int32_t level = 1;
  };
  /// The music now playing.
  struct SMMusic {
    std::string _name;
    engine::Ref<engine::AudioSource> Source;
    float Timer = 0;
    float FadingTime = 0;
    float TargetVolume = 1;
    bool FadingIn = false;
  };
  /// A track on its way out.
  struct SMMusicFadingOut {
    std::string _name;
    engine::Ref<engine::AudioSource> Source;
    float Timer = 0;
    float FadingTime = 0;
    float StartVolume = 1;
  };

  std::shared_ptr<SoundManagerSettings> _settings;
  /// Every entry made so far, in order; entries are never removed.
  std::vector<std::shared_ptr<SMSound>> _sounds;
  std::unordered_map<std::string, PreloadedClip> _preloadedClips;
  std::unique_ptr<SMMusic> _music;
  std::string _currentMusicName;
  std::vector<SMMusicFadingOut> _musicFadingsOut;
  /// The single loading slot is taken.
  bool _loadingInProgress = false;

  static inline engine::Ref<SoundManager> Instance;
  /// Set once the registered instance has been destroyed.
  static inline bool applicationIsQuitting = false;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    Instance.Reset();
    applicationIsQuitting = false;
    onPlayRequested.Clear();
  }
  /// Raised with the name each time a sound is asked for by name or clip, whether it starts anew or is
  /// still sounding (a readable trace for headless runs and tests).
  static inline engine::Event<std::string> onPlayRequested;

  /// New entries a clip play may make while fewer entries than this are listed.
  static constexpr size_t kMaxClipSounds = 17;
  /// Below this time scale the listener pause is on (with AutoPause).
  static constexpr float kPauseTimeScale = 0.1f;
  static constexpr const char* kSoundsPath = "SoundManager/Sounds/";
  static constexpr const char* kMusicPath = "SoundManager/Music/";

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static std::shared_ptr<SMSound> PlaySound(SoundsTitles soundName);
  static std::shared_ptr<SMSound> PlaySound(const std::string& soundName);
  static std::shared_ptr<SMSound> PlaySoundUI(const std::string& name);
  static std::shared_ptr<SMSound> PlaySoundPlaySound(std::shared_ptr<engine::AudioClip> clip);
  static std::shared_ptr<SMSound> PlaySoundUI(std::shared_ptr<engine::AudioClip> clip);
  static void PlaySoundWithDelay(const std::string& name, float delay, bool pausable);
  static void PlayMusic(const std::string& name);
  static void StopMusic();
  static void LoadSound(const std::string& name);
  static void UnloadSound(const std::string& name, bool force);
  static bool IsValid();
  static void Pause();
  static void UnPause();
  static void StopAllPausableSounds();
  static void StopSound(const std::string& soundName);
  static void SetMusicVolume(float volume);
  static float GetMusicVolume();
  static void SetMusicMuted(bool mute);
  static bool GetMusicMuted();
  static void SetSoundVolume(float volume);
  static float GetSoundVolume();
  static void SetSoundMuted(bool mute);
  static bool GetSoundMuted();

  void Stop(const std::string& soundName);
  void Stop(SMSound& smSound);
  bool isSoundPlaying(const std::string& soundName) const;
  bool IsSoundFinished(const SMSound& sound) const;
  SoundManagerSettings& GetSettings() { return *_settings; }

 private:
  std::shared_ptr<SMSound> PlayByName(const std::string& soundName, bool pausable);
  std::shared_ptr<SMSound> PlayClip(std::shared_ptr<engine::AudioClip> clip, bool pausable);
  std::shared_ptr<SMSound> MakeEntry(const std::string& name, bool pausable);
  void StartLoading(const std::shared_ptr<SMSound>& sound);
  engine::Routine LoadingRoutine(std::shared_ptr<SMSound> sound);
  engine::Routine DelayedPlay(std::string name, float delay, bool pausable);
  void PlayMusicNow(const std::string& name);
  void StopMusicNow();
  void ApplySoundVolume();
  void ApplySoundMute();
  void ApplyMusicVolume();
  void ApplyMusicMute();
  void FadeMusic(float dt);
};

}  // namespace game
