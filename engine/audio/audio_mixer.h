#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/asset_ref.h"

namespace engine {

template <class T>
class TypeBuilder;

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
  /// Names from the top group down to this one: "Master/Music".
  std::string path() const;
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

  /// Reads a mixer file: {"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master",
  /// "volume": -6, "muted": false}, ...]}, a parent listed before its children. Null, with what is
  /// wrong in `error` ("source: what"), on malformed text, a nameless or repeated group or an
  /// unknown parent.
  static std::shared_ptr<AudioMixer> Parse(std::string_view text, std::string_view source, std::string name,
                                           std::string& error);

  const std::string& name() const { return name_; }
  /// Adds a group (under `parent` if given); returns the existing group when the name is taken.
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
  /// The group with this name, or with this path when it has a slash ("Master/Music"); else null.
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
  /// Every group whose path is `subPath` or lies under it ("Master" gives Master and its children).
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
};

/// A stored mixer group: the mixer asset by resource path and a group of it by name or path.
/// In content: {"mixer": "@Sounds/Mixer", "group": "Music"}.
struct AudioMixerGroupRef {
  AssetRef<AudioMixer> mixer;
  std::string group;

  /// A reference holding a group given in code, so copies share it.
  static AudioMixerGroupRef Of(std::shared_ptr<AudioMixerGroup> group);
  bool empty() const { return !held_ && group.empty(); }
  /// The group (loading the mixer on first use); null, with an error naming what is missing, when
  /// the mixer does not load or has no such group.
  std::shared_ptr<AudioMixerGroup> Resolve() const;

  static void Reflect(TypeBuilder<AudioMixerGroupRef>& t);

 private:
  std::shared_ptr<AudioMixerGroup> held_;
};

/// Decibels to a linear gain; -80 dB and below is 0.
float DecibelsToLinear(float decibels);
/// A linear gain to decibels; 0 and below is -80 dB.
float LinearToDecibels(float gain);

}  // namespace engine
