#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Where a clip's sample data stands.
enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

/// How a clip made from a file loads its samples.
struct AudioClipSettings {
  /// Load the samples when the clip is made instead of on LoadAudioData.
  bool preloadAudioData = false;
  /// LoadAudioData queues the clip; the audio system loads one queued clip per frame.
  bool loadInBackground = false;
};

/// Sound data shared by every source that plays it: a wave file's samples or generated ones.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  /// A clip backed by a wave file. Only the header is read now (for the length) unless preloading.
  /// A missing or broken file gives a clip in the Failed state and one error line naming the file.
  static std::shared_ptr<AudioClip> FromWavFile(std::string path, std::string name = {},
                                                AudioClipSettings settings = {});
  /// A clip of silence to fill with SetData; its data is always loaded. Null (and an error) on bad sizes.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Source file, empty for generated clips.
  const std::string& path() const { return path_; }
  /// Length in seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.0f; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  /// Sample frames per channel.
  int samples() const { return samples_; }
  AudioDataLoadState loadState() const { return loadState_; }
  bool isLoaded() const { return loadState_ == AudioDataLoadState::Loaded; }

  bool loadInBackground() const { return settings_.loadInBackground; }
  void SetLoadInBackground(bool value) { settings_.loadInBackground = value; }
  bool preloadAudioData() const { return settings_.preloadAudioData; }
  void SetPreloadAudioData(bool value) { settings_.preloadAudioData = value; }

  /// Reads the samples from the source file (or, with loadInBackground and a world, queues that).
  /// True when loaded or queued; false, Failed and one error line when the file is bad.
  bool LoadAudioData();
  /// Frees the samples of a file clip. False for generated clips, which have nowhere to reload from.
  bool UnloadAudioData();

  /// Copies interleaved samples starting at frame `offsetSamples`; false when not loaded or out of range.
  bool GetData(std::span<float> out, int offsetSamples) const;
  /// Overwrites interleaved samples starting at frame `offsetSamples`; false when not loaded or out of range.
  bool SetData(std::span<const float> in, int offsetSamples);
  /// All loaded samples, interleaved, -1..1 (empty when not loaded).
  const std::vector<float>& data() const { return data_; }

 private:
  friend class AudioLoadQueue;
  AudioClip() = default;
  // Reads header and samples now; updates format fields and state.
  bool LoadNow();

  std::string name_, path_;
  int frequency_ = 0, channels_ = 0, samples_ = 0;
  AudioDataLoadState loadState_ = AudioDataLoadState::Unloaded;
  AudioClipSettings settings_;
  std::vector<float> data_;
};

/// Loads queued background clips, one per frame; lives in the world's audio system.
class AudioLoadQueue {
 public:
  AudioLoadQueue() = default;
  ~AudioLoadQueue();
  AudioLoadQueue(const AudioLoadQueue&) = delete;
  AudioLoadQueue& operator=(const AudioLoadQueue&) = delete;

  void Push(const std::shared_ptr<AudioClip>& clip);
  /// Loads the oldest queued clip that still waits; returns whether one was loaded.
  bool LoadNext();
  size_t pending() const { return queue_.size(); }

 private:
  std::vector<std::weak_ptr<AudioClip>> queue_;
};

}  // namespace engine
