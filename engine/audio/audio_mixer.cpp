#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

constexpr float kSilentDb = -80.0f;
constexpr float kLoudestDb = 20.0f;

float DecibelsToLinear(float decibels) {
  return decibels <= kSilentDb ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

float LinearToDecibels(float gain) {
  return gain <= 0 ? kSilentDb : std::max(kSilentDb, 20.0f * std::log10(gain));
}

void AudioMixerGroup::SetVolume(float decibels) { volumeDb_ = std::clamp(decibels, kSilentDb, kLoudestDb); }

bool AudioMixerGroup::SetParent(std::shared_ptr<AudioMixerGroup> parent) {
  for (const AudioMixerGroup* g = parent.get(); g; g = g->parent_.get()) {
    if (g == this) {
      Log::Error("mixer group '{}' cannot route into '{}': that makes a loop", name_, parent->name());
      return false;
    }
  }
  parent_ = std::move(parent);
  return true;
}

float AudioMixerGroup::linearVolume() const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) {
    if (g->muted_) return 0.0f;
    gain *= DecibelsToLinear(g->volumeDb_);
  }
  return gain;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent) {
  if (auto existing = FindGroup(name)) return existing;
  auto group = std::make_shared<AudioMixerGroup>(std::move(name));
  if (parent) group->SetParent(parent);
  groups_.push_back(group);
  return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
  auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->name() == name; });
  return it == groups_.end() ? nullptr : *it;
}

}  // namespace engine
