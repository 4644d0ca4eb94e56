#include "engine/audio/audio_registry.h"

#include <mutex>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// Fields are stored under the names of their accessors. The clip is stored as an asset path
// ("@Sounds/Click") and the group as {"mixer": "@Sounds/Mixer", "group": "Music"}; both are taken
// on Awake, after every field of the copy is set.

void AudioMixerGroupRef::Reflect(TypeBuilder<AudioMixerGroupRef>& t) {
  t.Field("mixer", &AudioMixerGroupRef::mixer).Field("group", &AudioMixerGroupRef::group);
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clipAsset_)
      .Field("outputAudioMixerGroup", &AudioSource::groupRef_)
      .Field("volume", &AudioSource::volume_)
      .Field("pitch", &AudioSource::pitch_)
      .Field("mute", &AudioSource::mute_)
      .Field("loop", &AudioSource::loop_)
      .Field("playOnAwake", &AudioSource::playOnAwake_)
      .Field("priority", &AudioSource::priority_)
      .Field("spatialBlend", &AudioSource::spatialBlend_)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause_);
}

namespace {

// Last part of a resource path: "Sounds/Hit1" gives "Hit1".
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RegisterAudioLoaders() {
  // Content clips are small: their samples are read at once, so a broken file fails here.
  Resources::RegisterLoader<AudioClip>(".wav", [](const std::string& path, const std::string& file) {
    auto clip = AudioClip::FromWavFile(file, BaseName(path), {.preloadAudioData = true});
    return clip->loadState() == AudioDataLoadState::Loaded ? clip : nullptr;  // the clip logged why
  });
  Resources::RegisterLoader<AudioMixer>(".mixer.json", [](const std::string& path, const std::string& file) {
    std::shared_ptr<AudioMixer> mixer;
    std::string error;
    if (std::optional<std::string> text = Content::ReadText(file))
      mixer = AudioMixer::Parse(*text, file, BaseName(path), error);
    else
      error = file + ": cannot read the file";
    if (!mixer) Log::Error("{}", error);
    return mixer;
  });
}

}  // namespace

void RegisterAudioTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<AudioMixerGroupRef>("AudioMixerGroupRef");
    TypeRegistry::Register<AudioSource>("AudioSource");
    TypeRegistry::Register<AudioListener>("AudioListener");
    RegisterAudioLoaders();
  });
}

}  // namespace engine
