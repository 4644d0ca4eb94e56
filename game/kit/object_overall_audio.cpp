/*
 * A variant index selects a group of clips, and one clip of the group is played at random through
 * the source found in Awake.
 */
#include "game/kit/object_overall_audio.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace game {

using namespace engine;

void SoundVariant::Reflect(TypeBuilder<SoundVariant>& t) { t.Field("clips", &SoundVariant::clips); }

void ObjectOverallAudio::Awake() {
  source = Ref<AudioSource>(GetComponent<AudioSource>());
  // Runs after the source lookup because PlaySound does nothing without a source. Only the first
  // variant plays on awake.
  if (PlayOnAwake && !SoundVariants.empty()) PlaySound(0);
}

void ObjectOverallAudio::PlaySound(int index) {
  AudioSource* s = source.Get();
  if (!s || index < 0 || static_cast<size_t>(index) >= SoundVariants.size()) return;
  const SoundVariant& variant = SoundVariants[static_cast<size_t>(index)];
  if (variant.clips.empty()) return;
  // Pitch is taken from the time scale when the sound starts: a scale of 0.5 gives a pitch of 0.5.
  s->SetPitch(Time::timeScale());
  // The empty check above guarantees at least one clip to draw from.
  const auto& clip = variant.clips[static_cast<size_t>(Random::Range(0, variant.Length()))];
  if (auto loaded = clip.Get()) s->PlayOneShot(loaded);
}

void ObjectOverallAudio::Reflect(TypeBuilder<ObjectOverallAudio>& t) {
  t.Field("PlayOnAwake", &ObjectOverallAudio::PlayOnAwake)
      .Field("SoundVariants", &ObjectOverallAudio::SoundVariants)
      .Method("PlaySound", &ObjectOverallAudio::PlaySound);
}

}  // namespace game
