/*
 * Creates audio clips from wave files or as silence, and moves their samples in and out of memory.
 * A file clip first reads its header, then loads samples either at once or through the world's
 * AudioLoadQueue. The load state ties the two together: a queued clip is Loading, and the queue
 * skips clips that have left that state. Generated clips have no path, which is why they can be
 * neither reloaded nor unloaded.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/audio/wav_reader.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Marks the clip failed and writes its one error line.
void Fail(AudioDataLoadState& state, std::vector<float>& data, const std::string& name, const std::string& path,
          const std::string& why) {
  state = AudioDataLoadState::Failed;
  // clear() keeps the capacity, so the shrink is what asks for the memory back.
  data.clear();
  data.shrink_to_fit();
  Log::Error("audio clip '{}' cannot load {}: {}", name, path, why);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWavFile(std::string path, std::string name, AudioClipSettings settings) {
  // The constructor is private, which rules out make_shared here.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  // Must come before the path is moved from on the next statement, as the default name is the file
  // name without its extension.
  clip->name_ = name.empty() ? std::filesystem::path(path).stem().string() : std::move(name);
  clip->path_ = std::move(path);
  clip->settings_ = settings;
  WavInfo info;
  std::string error;
  if (!ReadWavFile(clip->path_, info, nullptr, error)) {
    Fail(clip->loadState_, clip->data_, clip->name_, clip->path_, error);
    return clip;
  }
  clip->frequency_ = info.frequency;
  clip->channels_ = info.channels;
  clip->samples_ = info.frames;
  // With loadInBackground also set, this queues the clip instead of reading it here.
  if (settings.preloadAudioData) clip->LoadAudioData();
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
    Log::Error("audio clip '{}' needs positive sizes (samples {}, channels {}, frequency {})", name, lengthSamples,
               channels, frequency);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->frequency_ = frequency;
  clip->channels_ = channels;
  clip->samples_ = lengthSamples;
  // Widened before multiplying, so a long multichannel clip does not overflow int.
  clip->data_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
  clip->loadState_ = AudioDataLoadState::Loaded;
  return clip;
}

bool AudioClip::LoadAudioData() {
  // Loading counts as success, which keeps a waiting clip from being queued twice. A Failed clip
  // passes through and is tried again.
  if (loadState_ == AudioDataLoadState::Loaded || loadState_ == AudioDataLoadState::Loading) return true;
  if (path_.empty()) return false;
  if (settings_.loadInBackground) {
    // Without a current audio system nobody would serve the queue, so the samples are read right
    // away.
    if (auto* audio = detail::AudioSystem::Current()) {
      loadState_ = AudioDataLoadState::Loading;
      audio->loads.Push(shared_from_this());
      return true;
    }
  }
  return LoadNow();
}

bool AudioClip::LoadNow() {
  WavInfo info;
  std::vector<float> samples;
  std::string error;
  if (!ReadWavFile(path_, info, &samples, error)) {
    Fail(loadState_, data_, name_, path_, error);
    return false;
  }
  // The file may have changed since the header was first read.
  frequency_ = info.frequency;
  channels_ = info.channels;
  samples_ = info.frames;
  data_ = std::move(samples);
  loadState_ = AudioDataLoadState::Loaded;
  return true;
}

bool AudioClip::UnloadAudioData() {
  if (path_.empty()) return false;
  data_.clear();
  data_.shrink_to_fit();
  loadState_ = AudioDataLoadState::Unloaded;  // also takes a queued clip off the queue
  return true;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  if (!isLoaded() || offsetSamples < 0) return false;
  // Offsets count frames, the vector counts single samples: frame 100 of a stereo clip starts at
  // index 200.
  const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  // Compares with the room left rather than adding the sizes, which could wrap around.
  if (start > data_.size() || out.size() > data_.size() - start) return false;
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), out.size(), out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  if (!isLoaded() || offsetSamples < 0) return false;
  const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
  // Same bounds rule as GetData; a write that does not fit changes nothing.
  if (start > data_.size() || in.size() > data_.size() - start) return false;
  std::copy(in.begin(), in.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
  return true;
}

AudioLoadQueue::~AudioLoadQueue() {
  // Clips still waiting go back to unloaded; their world is gone.
  for (auto& weak : queue_)
    if (auto clip = weak.lock())
      if (clip->loadState_ == AudioDataLoadState::Loading) clip->loadState_ = AudioDataLoadState::Unloaded;
}

void AudioLoadQueue::Push(const std::shared_ptr<AudioClip>& clip) { queue_.push_back(clip); }

bool AudioLoadQueue::LoadNext() {
  while (!queue_.empty()) {
    // The queue holds weak references, so a clip dropped by its owners is skipped, not kept alive.
    std::shared_ptr<AudioClip> clip = queue_.front().lock();
    queue_.erase(queue_.begin());
    // A clip unloaded and queued again has two entries; the first loads it and the second is
    // skipped, as the state is then Loaded.
    if (clip && clip->loadState_ == AudioDataLoadState::Loading) {
      clip->LoadNow();
      // A failed read ends the call as well, so at most one file is read per call.
      return true;
    }
  }
  return false;
}

}  // namespace engine
