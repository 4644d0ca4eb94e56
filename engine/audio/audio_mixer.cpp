/*
 * Models mixer groups as a tree in which each group points to its parent, and multiplies gains
 * along that chain. A mixer owns a flat list of groups, filled by AddGroup directly or by Parse
 * from JSON. Group paths are built from the chain on demand, so they follow changes of name or
 * parent. AudioMixerGroupRef stores such a path, or holds a group directly, and finds the group
 * when asked.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/json/json.h"

namespace engine {

constexpr float kSilentDb = -80.0f;
constexpr float kLoudestDb = 20.0f;

float DecibelsToLinear(float decibels) {
  // 0 dB gives 1, -20 dB gives 0.1, and -80 dB or lower is cut to exact silence instead of 0.0001.
  return decibels <= kSilentDb ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

float LinearToDecibels(float gain) {
  // Zero and negative gains have no logarithm and map to the floor; 0.5 gives about -6 dB.
  return gain <= 0 ? kSilentDb : std::max(kSilentDb, 20.0f * std::log10(gain));
}

void AudioMixerGroup::SetVolume(float decibels) { volumeDb_ = std::clamp(decibels, kSilentDb, kLoudestDb); }

bool AudioMixerGroup::SetParent(std::shared_ptr<AudioMixerGroup> parent) {
  // Walks from the new parent up to the root; meeting this group, even as the parent itself, would
  // close a loop. The other upward walks rely on this check to end. A null parent skips it and
  // makes the group a root.
  for (const AudioMixerGroup* g = parent.get(); g; g = g->parent_.get()) {
    if (g == this) {
      Log::Error("mixer group '{}' cannot route into '{}': that makes a loop", name_, parent->name());
      return false;
    }
  }
  parent_ = std::move(parent);
  return true;
}

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

float AudioMixerGroup::linearVolume() const {
  float gain = 1.0f;
  // Two groups at -20 dB in a chain give 0.1 * 0.1 = 0.01, and a mute on any ancestor silences the
  // group.
  for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) {
    if (g->muted_) return 0.0f;
    gain *= DecibelsToLinear(g->volumeDb_);
  }
  return gain;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent) {
  // An existing group is returned as it stands; the parent argument is then ignored.
  if (auto existing = FindGroup(name)) return existing;
  auto group = std::make_shared<AudioMixerGroup>(std::move(name));
  if (parent) group->SetParent(parent);
  groups_.push_back(group);
  return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
  // A slash means the full path must match. A plain name returns the first group added with that
  // name, at any depth.
  const bool byPath = name.find('/') != std::string_view::npos;
  auto it = std::find_if(groups_.begin(), groups_.end(),
                         [&](const auto& g) { return byPath ? g->path() == name : g->name() == name; });
  return it == groups_.end() ? nullptr : *it;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  for (const auto& g : groups_) {
    const std::string p = g->path();
    // The prefix has to end at a path separator: "Master/Mu" does not match "Master/Music", but
    // "Master" does.
    if (p == subPath || (p.size() > subPath.size() && p.compare(0, subPath.size(), subPath) == 0 &&
                         p[subPath.size()] == '/'))
      out.push_back(g);
  }
  return out;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string_view source, std::string name,
                                              std::string& error) {
  auto mixer = std::make_shared<AudioMixer>(std::move(name));
  JsonError fault;
  const bool ok = ReadJson(text, source, [&](const Json& doc, std::string& why) {
    if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array()) {
      why = "expected {\"groups\": [...]}";
      return false;
    }
    for (const Json& g : doc["groups"]) {
      const std::string groupName = g.is_object() ? g.value("name", std::string()) : std::string();
      if (groupName.empty()) {
        why = "every group needs a name";
        return false;
      }
      // Checked here because AddGroup would quietly return the earlier group and the second entry
      // would overwrite its settings.
      if (mixer->FindGroup(groupName)) {
        why = "group '" + groupName + "' is listed twice";
        return false;
      }
      std::shared_ptr<AudioMixerGroup> parent;
      if (g.contains("parent")) {
        // Searches only the groups added so far, which is why parents must come first.
        parent = mixer->FindGroup(g["parent"].get<std::string>());
        if (!parent) {
          why = "group '" + groupName + "' names an unknown parent (a parent is listed before its children)";
          return false;
        }
      }
      auto group = mixer->AddGroup(groupName, parent);
      // A missing volume means 0 dB, so the group leaves the level unchanged; SetVolume clamps the
      // rest to -80..20.
      group->SetVolume(g.value("volume", 0.0f));
      group->SetMuted(g.value("muted", false));
    }
    return true;
  }, fault);
  if (!ok) {
    error = fault.Message();
    // The partly filled mixer is dropped, so callers get a complete one or null.
    return nullptr;
  }
  return mixer;
}

AudioMixerGroupRef AudioMixerGroupRef::Of(std::shared_ptr<AudioMixerGroup> group) {
  AudioMixerGroupRef ref;
  // The path is taken before the pointer is moved away below. It is a snapshot and does not follow
  // later renames.
  if (group) ref.group = group->path();
  ref.held_ = std::move(group);
  return ref;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroupRef::Resolve() const {
  // A held group wins over the stored path. With neither, the result is null and nothing is
  // logged, since no group is a valid choice.
  if (held_ || group.empty()) return held_;
  if (mixer.path().empty()) {
    Log::Error("mixer group '{}' is stored without its mixer", group);
    return nullptr;
  }
  std::shared_ptr<AudioMixer> m = mixer.Get();  // a mixer that does not load is logged by the loader
  if (!m) return nullptr;
  auto found = m->FindGroup(group);
  if (!found) Log::Error("mixer {} has no group '{}'", mixer.path(), group);
  return found;
}

}  // namespace engine
