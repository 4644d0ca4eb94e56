/*
 * Plays sounds and music for the whole game through one SoundManager instance that is kept across
 * scenes. The static calls look up that instance and forward to it; a sound is found or created as
 * an entry in _sounds, gets its clip from the preloaded map or from a queued asynchronous load,
 * and is returned as an SMSound handle for further setup. Music runs apart from this, with one
 * current track plus a list of tracks fading out, both advanced in Update. Volume and mute changes
 * are stored in the preferences first and then applied to the live sources.
 */
#include "game/services/sound_manager.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/content/resources.h"
#include "engine/prefs/preferences.h"
#include "engine/reflect/type_builder.h"
#include "game/services/single_instance.h"

namespace game {

using namespace engine;

// ---- SoundList ----

const std::map<SoundsTitles, std::string>& SoundList::SoundTitles() {
  // `wrong` and `death` name the same clip. Entries are looked up by clip name, so both titles
  // share one entry, and asking for one while the other is still sounding does not restart it.
  static const std::map<SoundsTitles, std::string> table = {
      {SoundsTitles::congrat, "cinematic_deep_bass_pass_whoosh_02"},
      {SoundsTitles::money, "coin_bag_ring_gemstone_item_08"},
      {SoundsTitles::wrong, "whoosh_slow_deep_10"},
      {SoundsTitles::clickSilent, "whoosh_swish_small_04"},
      {SoundsTitles::appear, "foley_soldier_gear_equipment_rattle_movement_light_10"},
      {SoundsTitles::showVictory, "collect_item_sparkle_pop_07"},
      {SoundsTitles::getSpinWin, "chime_bell_positive_ring_03"},
      {SoundsTitles::death, "whoosh_slow_deep_10"},
  };
  return table;
}

// A title missing from the table gives nullopt, which PlaySound logs and answers with an
// unplayable handle.
std::optional<std::string> SoundList::ClipOf(SoundsTitles title) {
  const auto& table = SoundTitles();
  auto it = table.find(title);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// ---- SoundManagerSettings ----

void SoundManagerSettings::LoadSettings() {
  // With nothing stored yet, both volumes start at full and nothing is muted.
  _volumeMusic = Preferences::GetFloat(kMusicVolumeKey, 1.0f);
  _volumeSound = Preferences::GetFloat(kSoundVolumeKey, 1.0f);
  // Only a stored 1 means muted; other values read as not muted.
  _mutedMusic = Preferences::GetInt(kMusicMuteKey, 0) == 1;
  _mutedSound = Preferences::GetInt(kSoundMuteKey, 0) == 1;
}

// Writes all four values, whichever one changed, so each setter below can simply call it.
void SoundManagerSettings::SaveSettings() const {
  Preferences::SetFloat(kMusicVolumeKey, _volumeMusic);
  Preferences::SetFloat(kSoundVolumeKey, _volumeSound);
  Preferences::SetInt(kMusicMuteKey, _mutedMusic ? 1 : 0);
  Preferences::SetInt(kSoundMuteKey, _mutedSound ? 1 : 0);
}

void SoundManagerSettings::SetMusicVolume(float volume) {
  _volumeMusic = volume;
  SaveSettings();
}
void SoundManagerSettings::SetSoundVolume(float volume) {
  _volumeSound = volume;
  SaveSettings();
}
void SoundManagerSettings::SetMusicMuted(bool mute) {
  _mutedMusic = mute;
  SaveSettings();
}
void SoundManagerSettings::SetSoundMuted(bool mute) {
  _mutedSound = mute;
  SaveSettings();
}

// The player's volumes and mutes are not listed as fields here; they come from the preferences
// through LoadSettings.
void SoundManagerSettings::Reflect(TypeBuilder<SoundManagerSettings>& t) {
  using C = SoundManagerSettings;
  t.Field("AutoPause", &C::AutoPause)
      .Field("MusicVolumeCorrection", &C::MusicVolumeCorrection)
      .Field("SoundVolumeCorrection", &C::SoundVolumeCorrection)
      .Field("MusicFadeTime", &C::MusicFadeTime)
      .Field("MusicAudioMixerGroup", &C::MusicAudioMixerGroup)
      .Field("SoundAudioMixerGroup", &C::SoundAudioMixerGroup)
      .Field("PreloadedLoadedClips", &C::PreloadedLoadedClips);
}

// ---- SMSound ----

namespace {

// Null while there is no manager or its settings are not created yet; callers then fall back to
// defaults.
SoundManagerSettings* CurrentSettings() {
  SoundManager* m = SoundManager::Instance.Get();
  return m && m->_settings ? m->_settings.get() : nullptr;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// The audible volume is the corrected global sound volume times this one: 0.5 and 0.8 give 0.4.
// SelfVolume is stored even without a source, and ApplySoundVolume uses it to keep the ratio when
// the global volume changes. Like the other setters, it returns the handle for chaining and leaves
// the source alone when the handle is not valid.
SMSound& SMSound::SetVolume(float volume) {
  SelfVolume = volume;
  if (AudioSource* s = IsValid ? Source.Get() : nullptr) {
    const SoundManagerSettings* settings = CurrentSettings();
    s->SetVolume((settings ? settings->GetSoundVolumeCorrected() : 1.0f) * volume);
  }
  return *this;
}

SMSound& SMSound::SetLooped(bool looped) {
  if (AudioSource* s = IsValid ? Source.Get() : nullptr) s->SetLoop(looped);
  return *this;
}

// Pausable is the inverse of the source's ignore-pause flag. StopAllPausableSounds and
// IsSoundFinished read that same flag.
SMSound& SMSound::SetPausable(bool pausable) {
  if (AudioSource* s = IsValid ? Source.Get() : nullptr) s->SetIgnoreListenerPause(!pausable);
  return *this;
}

SMSound& SMSound::Set3D(bool is3D) {
  if (AudioSource* s = IsValid ? Source.Get() : nullptr) s->SetSpatialBlend(is3D ? 1.0f : 0.0f);
  return *this;
}

// Moves the source at once, so it does not wait at its old place for the next LateUpdate, which
// follows the object from then on. With a null object, the source keeps its position.
SMSound& SMSound::AttachToObject(Transform* objectToAttach) {
  Attach = Ref<Transform>(objectToAttach);
  IsAttachedToTransform = true;
  if (AudioSource* s = IsValid ? Source.Get() : nullptr; s && objectToAttach)
    s->transform()->SetPosition(objectToAttach->position());
  return *this;
}

SMSound& SMSound::SetPosition(Vector3 position) {
  if (AudioSource* s = IsValid ? Source.Get() : nullptr) s->transform()->SetPosition(position);
  return *this;
}

void SMSound::Stop() {
  if (SoundManager* m = SoundManager::Instance.Get()) m->Stop(*this);
}

// ---- SoundManager: lifetime and frame ----

void SoundManager::Awake() {
  // A duplicate leaves here with _settings still empty; Update checks for that.
  if (!ClaimInstance(this, Instance, true)) return;
  _settings = Resources::Load<SoundManagerSettings>("SoundManagerSettings");
  if (!_settings) {
    Log::Warning("SoundManagerSettings not founded resources. Using default settings");
    _settings = std::make_shared<SoundManagerSettings>();
  } else {
    // The asset is shared through the resource cache; the player's settings belong to this run.
    _settings = std::make_shared<SoundManagerSettings>(*_settings);
  }
  // Has to follow the copy above, since it overwrites the volumes and mutes with the player's
  // stored values.
  _settings->LoadSettings();
  _preloadedClips.reserve(16);
  for (const auto& ref : _settings->PreloadedLoadedClips) {
    auto clip = ref.Get();
    if (!clip) continue;
    if (!_preloadedClips.emplace(clip->name(), PreloadedClip{clip, 1}).second)
      Log::Error("SoundManager: preloaded clip \"{}\" is listed twice; the first is kept", clip->name());
  }
  ApplySoundVolume();
  ApplyMusicVolume();
  ApplySoundMute();
  ApplyMusicMute();
}

void SoundManager::OnDestroy() {
  // A duplicate that destroyed itself at creation leaves the service running.
  if (Instance.Get() != this) return;
  // From here on IsValid is false and UnloadSound does nothing, so objects destroyed later do not
  // touch the clips.
  applicationIsQuitting = true;
  Instance.Reset();
}

void SoundManager::Update() {
  // With AutoPause on, the time scale decides the listener's pause on each frame, and the listener
  // is written only when the state changes.
  if (_settings && _settings->AutoPause) {
    const bool pause = Time::timeScale() < kPauseTimeScale;
    if (AudioListener::pause() != pause) AudioListener::SetPause(pause);
  }
  // Unscaled time lets music fades go on while the game's time is stopped.
  FadeMusic(Time::unscaledDeltaTime());
}

// Advances the tracks fading out, then the current track's fade-in, both linearly. With a fading
// time of 2 and a timer at 0.5, a track that began its fade-out at 0.8 is at 0.6, and one fading
// in towards 0.8 is at 0.2. A fading time of 0 ends at once, because the timer test fails before
// the division is reached.
void SoundManager::FadeMusic(float dt) {
  for (size_t i = 0; i < _musicFadingsOut.size();) {
    SMMusicFadingOut& f = _musicFadingsOut[i];
    AudioSource* s = f.Source.Get();
    if (!s) {
      // The next track moves into index i, so the loop goes on without increasing it.
      _musicFadingsOut.erase(_musicFadingsOut.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    f.Timer += dt;
    if (f.Timer < f.FadingTime) {
      s->SetVolume(f.StartVolume * (1.0f - Clamp01(f.Timer / f.FadingTime)));
      ++i;
      continue;
    }
    // The object is destroyed before the erase, since `f` refers to the element being removed.
    Object::Destroy(s->gameObject());
    _musicFadingsOut.erase(_musicFadingsOut.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (_music && _music->FadingIn) {
    AudioSource* s = _music->Source.Get();
    _music->Timer += dt;
    if (_music->Timer < _music->FadingTime) {
      if (s) s->SetVolume(_music->TargetVolume * Clamp01(_music->Timer / _music->FadingTime));
    } else {
      if (s) s->SetVolume(_music->TargetVolume);
      _music->FadingIn = false;
    }
  }
}

// Once the target or the source is gone, the sound stays where it last was.
void SoundManager::LateUpdate() {
  for (const auto& sound : _sounds) {
    if (!sound->IsAttachedToTransform) continue;
    Transform* target = sound->Attach.Get();
    AudioSource* s = sound->Source.Get();
    if (target && s) s->transform()->SetPosition(target->position());
  }
}

// ---- playing sounds ----

std::shared_ptr<SMSound> SoundManager::PlaySound(SoundsTitles soundName) {
  auto clip = SoundList::ClipOf(soundName);
  if (!clip) {
    Log::Error("SoundManager: no clip for sound title {}", static_cast<int>(soundName));
    return std::make_shared<SMSound>();
  }
  return PlaySound(*clip);
}

// Without a manager the caller still gets a handle, not null. It has no source, so its setters can
// be chained with no effect on playback.
std::shared_ptr<SMSound> SoundManager::PlaySound(const std::string& soundName) {
  SoundManager* m = Instance.Get();
  return m ? m->PlayByName(soundName, true) : std::make_shared<SMSound>();
}

// UI sounds are created as not pausable, so they go on while the listener is paused.
std::shared_ptr<SMSound> SoundManager::PlaySoundUI(const std::string& name) {
  SoundManager* m = Instance.Get();
  return m ? m->PlayByName(name, false) : std::make_shared<SMSound>();
}

std::shared_ptr<SMSound> SoundManager::PlaySoundPlaySound(std::shared_ptr<AudioClip> clip) {
  SoundManager* m = Instance.Get();
  return m ? m->PlayClip(std::move(clip), true) : std::make_shared<SMSound>();
}

std::shared_ptr<SMSound> SoundManager::PlaySoundUI(std::shared_ptr<AudioClip> clip) {
  SoundManager* m = Instance.Get();
  return m ? m->PlayClip(std::move(clip), false) : std::make_shared<SMSound>();
}

// Creates the child object with its source and stores the entry in _sounds, but sets no clip and
// starts nothing; that is left to the caller. _settings must exist by then.
std::shared_ptr<SMSound> SoundManager::MakeEntry(const std::string& name, bool pausable) {
  GameObject* go = GameObject::Create("Sound: " + name, transform());
  auto* source = go->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetOutputAudioMixerGroup(_settings->SoundAudioMixerGroup.empty() ? nullptr
                                                                          : _settings->SoundAudioMixerGroup.Resolve());
  source->SetPriority(128);
  // Takes over the current mute and volume, because the Apply methods reach only entries that
  // exist when they run.
  source->SetMute(_settings->_mutedSound);
  source->SetVolume(_settings->GetSoundVolumeCorrected());
  source->SetIgnoreListenerPause(!pausable);
  auto sound = std::make_shared<SMSound>();
  sound->Name = name;
  sound->Source = Ref<AudioSource>(source);
  sound->IsValid = true;
  _sounds.push_back(sound);
  return sound;
}

// Keeps one entry per requested name. A repeated request resumes or restarts an idle source, but
// leaves a playing one or one still loading as it is. `pausable` counts only when the entry is
// created; a found entry keeps its flag.
std::shared_ptr<SMSound> SoundManager::PlayByName(const std::string& soundName, bool pausable) {
  // Listeners hear of each named request, even when the sound is already playing or its clip turns
  // out to be missing.
  if (!soundName.empty()) onPlayRequested.Invoke(soundName);
  for (const auto& sound : _sounds) {
    if (sound->Name != soundName) continue;
    AudioSource* s = sound->Source.Get();
    if (!s) return sound;
    if (s->clip()) {
      if (!s->isPlaying()) s->Play();
    } else if (!sound->IsLoading) {
      // An earlier load found nothing (or was stopped): try again rather than stay silent for good.
      StartLoading(sound);
    }
    return sound;
  }
  if (soundName.empty()) {
    Log::Error("Sound null or empty");
    return std::make_shared<SMSound>();
  }
  auto sound = MakeEntry(soundName, pausable);
  // A preloaded clip starts in this same call; otherwise the entry is returned silent and plays
  // once its load is done.
  if (auto it = _preloadedClips.find(soundName); it != _preloadedClips.end()) {
    sound->Source->SetClip(it->second.clip);
    sound->Source->Play();
    return sound;
  }
  StartLoading(sound);
  return sound;
}

// Looks for an entry by the clip itself, not its name, so two different clips with the same name
// get separate entries.
std::shared_ptr<SMSound> SoundManager::PlayClip(std::shared_ptr<AudioClip> clip, bool pausable) {
  if (!clip) {
    Log::Error("Sound null or empty");
    return std::make_shared<SMSound>();
  }
  onPlayRequested.Invoke(clip->name());
  for (const auto& sound : _sounds) {
    AudioSource* s = sound->Source.Get();
    if (!s || s->clip() != clip) continue;
    if (!s->isPlaying()) s->Play();
    return sound;
  }
  // The limit is tested only when a new entry is needed, so clips that already have one still
  // play. It counts entries made by name as well.
  if (_sounds.size() >= kMaxClipSounds) {
    Log::Error("Too much sounds");
    return std::make_shared<SMSound>();
  }
  auto sound = MakeEntry(clip->name(), pausable);
  sound->Source->SetClip(std::move(clip));
  sound->Source->Play();
  return sound;
}

void SoundManager::StartLoading(const std::shared_ptr<SMSound>& sound) {
  sound->LoadingRoutine = StartCoroutine(LoadingRoutine(sound));
}

// Loads run one at a time: a routine waits, frame by frame, until _loadingInProgress is clear. The
// shared pointer is taken by value, so the entry stays alive through the waits.
Routine SoundManager::LoadingRoutine(std::shared_ptr<SMSound> sound) {
  sound->IsLoading = true;
  while (_loadingInProgress) co_await NextFrame{};
  _loadingInProgress = true;
  // Marks the entry that holds the shared flag, as opposed to one still waiting for it. Stop needs
  // the difference to know whether to release the flag.
  sound->IsPossessedLoading = true;
  auto request = Resources::LoadAsync<AudioClip>(kSoundsPath + sound->Name);
  while (!request->isDone()) co_await NextFrame{};
  // The flags are released whether or not a clip was found, so a missing clip does not hold up the
  // waiting loads.
  _loadingInProgress = false;
  sound->IsPossessedLoading = false;
  sound->IsLoading = false;
  if (AudioSource* s = sound->Source.Get()) {
    s->SetClip(request->asset());
    if (s->clip()) s->Play();
  }
}

void SoundManager::PlaySoundWithDelay(const std::string& name, float delay, bool pausable) {
  if (SoundManager* m = Instance.Get()) m->StartCoroutine(m->DelayedPlay(name, delay, pausable));
}

// `name` is copied because the caller's string may be gone before the delay ends. A delay of 0 or
// less plays with no wait.
Routine SoundManager::DelayedPlay(std::string name, float delay, bool pausable) {
  float timer = delay;
  while (true) {
    if (timer <= 0) {
      PlayByName(name, pausable);
      co_return;
    }
    // A pausable delay follows the game's time and stands still when that stops; the other kind
    // counts real time.
    timer -= pausable ? Time::deltaTime() : Time::unscaledDeltaTime();
    co_await NextFrame{};
  }
}

// ---- music ----

void SoundManager::PlayMusic(const std::string& name) {
  if (SoundManager* m = Instance.Get()) m->PlayMusicNow(name);
}

void SoundManager::StopMusic() {
  if (SoundManager* m = Instance.Get()) m->StopMusicNow();
}

void SoundManager::PlayMusicNow(const std::string& name) {
  // Asking for the current track again is ignored, so it neither restarts nor fades.
  if (name.empty() || name == _currentMusicName) return;
  // Must come before the assignment below, because StopMusicNow clears _currentMusicName. The old
  // track fades out while the new one fades in.
  StopMusicNow();
  _currentMusicName = name;
  auto clip = Resources::Load<AudioClip>(kMusicPath + name);
  if (!clip) {
    Log::Error("SoundManager: no music clip {}{}", kMusicPath, name);
    return;
  }
  GameObject* go = GameObject::Create("Music: " + name, transform());
  auto* source = go->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetOutputAudioMixerGroup(_settings->MusicAudioMixerGroup.empty() ? nullptr
                                                                          : _settings->MusicAudioMixerGroup.Resolve());
  source->SetLoop(true);
  source->SetPriority(0);
  source->SetMute(_settings->_mutedMusic);
  // Music plays on when the listener is paused.
  source->SetIgnoreListenerPause(true);
  source->SetClip(std::move(clip));
  source->Play();
  // Starts silent; FadeMusic raises the volume to TargetVolume over MusicFadeTime.
  source->SetVolume(0);
  _music = std::make_unique<SMMusic>();
  _music->Source = Ref<AudioSource>(source);
  _music->FadingIn = true;
  _music->TargetVolume = _settings->GetMusicVolumeCorrected();
  _music->Timer = 0;
  _music->FadingTime = _settings->MusicFadeTime;
}

// Hands the source over to the fade-out list; the object itself is destroyed by FadeMusic when the
// fade ends.
void SoundManager::StopMusicNow() {
  _currentMusicName.clear();
  if (!_music) return;
  SMMusicFadingOut f;
  f.Source = _music->Source;
  f.FadingTime = _settings->MusicFadeTime;
  // Fades from the volume reached so far, so a track stopped in the middle of its fade-in does not
  // jump to full volume first.
  if (AudioSource* s = f.Source.Get()) f.StartVolume = s->volume();
  _musicFadingsOut.push_back(std::move(f));
  _music.reset();
}

// ---- preloading ----

void SoundManager::LoadSound(const std::string& name) {
  SoundManager* m = Instance.Get();
  if (!m) return;
  auto clip = Resources::Load<AudioClip>(kSoundsPath + name);
  if (!clip) return;
  // Clips that do not preload their audio data need it loaded here. UnloadSound makes the same
  // test and releases the data of those clips only.
  if (!clip->preloadAudioData()) clip->LoadAudioData();
  // A name already in the map keeps its present clip and level.
  m->_preloadedClips.try_emplace(name, PreloadedClip{clip, 1});
}

// Does nothing for an unknown name. Clips at level 2 or above stay unless `force` is set.
void SoundManager::UnloadSound(const std::string& name, bool force) {
  SoundManager* m = Instance.Get();
  if (applicationIsQuitting || !m) return;
  auto it = m->_preloadedClips.find(name);
  if (it == m->_preloadedClips.end() || (it->second.level >= 2 && !force)) return;
  // Keeps the clip alive past the erase, which drops the map's own reference.
  auto clip = it->second.clip;
  m->_preloadedClips.erase(it);
  if (clip && !clip->preloadAudioData()) clip->UnloadAudioData();
}

bool SoundManager::IsValid() { return !applicationIsQuitting && Instance.Get() != nullptr; }

void SoundManager::Pause() {
  SoundManager* m = Instance.Get();
  // With AutoPause on, Update would set the pause back from the time scale, so manual calls are
  // ignored.
  if (m && m->_settings->AutoPause) return;
  AudioListener::SetPause(true);
}

void SoundManager::UnPause() {
  SoundManager* m = Instance.Get();
  if (m && m->_settings->AutoPause) return;
  AudioListener::SetPause(false);
}

// ---- stopping and queries ----

void SoundManager::Stop(SMSound& smSound) {
  if (smSound.IsLoading) {
    StopCoroutine(smSound.LoadingRoutine);
    smSound.IsLoading = false;
    // If this entry held the loading flag, the stopped routine can no longer clear it, and without
    // this the waiting loads would never start.
    if (smSound.IsPossessedLoading) {
      smSound.IsPossessedLoading = false;
      _loadingInProgress = false;
    }
    return;
  }
  if (AudioSource* s = smSound.Source.Get()) s->Stop();
}

// Goes through the whole list because entries made from different clips can share a name.
void SoundManager::Stop(const std::string& soundName) {
  for (const auto& sound : _sounds)
    if (sound->Name == soundName) Stop(*sound);
}

void SoundManager::StopSound(const std::string& soundName) {
  if (SoundManager* m = Instance.Get()) m->Stop(soundName);
}

void SoundManager::StopAllPausableSounds() {
  SoundManager* m = Instance.Get();
  if (!m) return;
  for (const auto& sound : m->_sounds) {
    AudioSource* s = sound->Source.Get();
    // Entries whose source is gone are passed over, as are those that ignore the listener's pause.
    if (s && !s->ignoreListenerPause()) m->Stop(*sound);
  }
}

bool SoundManager::isSoundPlaying(const std::string& soundName) const {
  for (const auto& sound : _sounds) {
    const AudioSource* s = sound->Source.Get();
    if (sound->Name == soundName && s && s->isPlaying()) return true;
  }
  return false;
}

// A sound that is loading, or whose clip data is, is not finished. A silent source that obeys the
// listener's pause counts as finished only while the listener is not paused, since it may just be
// held. Without a source the answer is true.
bool SoundManager::IsSoundFinished(const SMSound& sound) const {
  if (sound.IsLoading) return false;
  const AudioSource* s = sound.Source.Get();
  if (!s) return true;
  if (s->isPlaying()) return false;
  if (s->clip() && s->clip()->loadState() == AudioDataLoadState::Loading) return false;
  return s->ignoreListenerPause() || !AudioListener::pause();
}

// ---- the player's settings ----

void SoundManager::ApplySoundVolume() {
  for (const auto& sound : _sounds)
    if (AudioSource* s = sound->Source.Get()) s->SetVolume(_settings->GetSoundVolumeCorrected() * sound->SelfVolume);
}

void SoundManager::ApplySoundMute() {
  for (const auto& sound : _sounds)
    if (AudioSource* s = sound->Source.Get()) s->SetMute(_settings->_mutedSound);
}

void SoundManager::ApplyMusicVolume() {
  if (!_music) return;
  // Ends a running fade-in; otherwise the next FadeMusic would overwrite the player's new volume
  // with a fade step.
  _music->FadingIn = false;
  _music->TargetVolume = _settings->GetMusicVolumeCorrected();
  if (AudioSource* s = _music->Source.Get()) s->SetVolume(_music->TargetVolume);
}

void SoundManager::ApplyMusicMute() {
  if (!_music) return;
  if (AudioSource* s = _music->Source.Get()) s->SetMute(_settings->_mutedMusic);
}

// Saves first, then applies, since ApplyMusicVolume reads the value back from _settings. Without a
// manager the change is neither saved nor applied; the three setters below work the same way.
void SoundManager::SetMusicVolume(float volume) {
  SoundManager* m = Instance.Get();
  if (!m) return;
  m->_settings->SetMusicVolume(volume);
  m->ApplyMusicVolume();
}

void SoundManager::SetMusicMuted(bool mute) {
  SoundManager* m = Instance.Get();
  if (!m) return;
  m->_settings->SetMusicMuted(mute);
  m->ApplyMusicMute();
}

void SoundManager::SetSoundVolume(float volume) {
  SoundManager* m = Instance.Get();
  if (!m) return;
  m->_settings->SetSoundVolume(volume);
  m->ApplySoundVolume();
}

void SoundManager::SetSoundMuted(bool mute) {
  SoundManager* m = Instance.Get();
  if (!m) return;
  m->_settings->SetSoundMuted(mute);
  m->ApplySoundMute();
}

// Returns the player's own setting, not the corrected volume given to the source. With no settings
// the getters answer full volume and not muted, the same defaults as LoadSettings.
float SoundManager::GetMusicVolume() {
  const SoundManagerSettings* s = CurrentSettings();
  return s ? s->GetMusicVolume() : 1.0f;
}
float SoundManager::GetSoundVolume() {
  const SoundManagerSettings* s = CurrentSettings();
  return s ? s->GetSoundVolume() : 1.0f;
}
bool SoundManager::GetMusicMuted() {
  const SoundManagerSettings* s = CurrentSettings();
  return s && s->GetMusicMuted();
}
bool SoundManager::GetSoundMuted() {
  const SoundManagerSettings* s = CurrentSettings();
  return s && s->GetSoundMuted();
}

}  // namespace game
