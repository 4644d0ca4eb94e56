#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A named bus sources route into: a volume in decibels, a mute switch and an optional parent bus.
class AudioMixerGroup {
 public:
  explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  /// Gain in decibels; 0 leaves the sound as is, -80 or lower is silence.
  float volume() const { return volumeDb_; }
  void SetVolume(float decibels);
  bool muted() const { return muted_; }
  void SetMuted(bool value) { muted_ = value; }
  const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
  /// Routes this group into another; refused (false, with an error) when that would make a loop.
  bool SetParent(std::shared_ptr<AudioMixerGroup> parent);

  /// Linear gain of this group and its parents, 0 when any of them is muted.
  float linearVolume() const;

 private:
  std::string name_;
  float volumeDb_ = 0.0f;
  bool muted_ = false;
  std::shared_ptr<AudioMixerGroup> parent_;
};

/// Named mixer groups of one mixer asset.
class AudioMixer {
 public:
  explicit AudioMixer(std::string name = "Mixer") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  /// Adds a group (under `parent` if given); returns the existing group when the name is taken.
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
  /// The group with this name, or null.
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
};

/// Decibels to a linear gain; -80 dB and below is 0.
float DecibelsToLinear(float decibels);
/// A linear gain to decibels; 0 and below is -80 dB.
float LinearToDecibels(float gain);

}  // namespace engine
