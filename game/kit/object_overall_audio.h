#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// Clips one of which plays at random.
struct SoundVariant {
  std::vector<engine::AssetRef<engine::AudioClip>> clips;

  int Length() const { return static_cast<int>(clips.size()); }
  static void Reflect(engine::TypeBuilder<SoundVariant>& t);
};

/// Plays a random clip of a chosen variant on the object's audio source, at the world time scale.
class ObjectOverallAudio : public engine::Behaviour {
 public:
  bool PlayOnAwake = false;
  std::vector<SoundVariant> SoundVariants;
  engine::Ref<engine::AudioSource> source;

  void Awake() override;
  /// Plays one clip of variant `index` over what already plays; an index outside the variants,
  /// a variant without clips or an object without a source plays nothing.
  void PlaySound(int index);

  static void Reflect(engine::TypeBuilder<ObjectOverallAudio>& t);
};

}  // namespace game
