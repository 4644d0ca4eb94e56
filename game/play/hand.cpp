/*
 * Plays the visible and audible side of a punch, with a delay so that both land partway into the
 * strike. VisualEffect starts Punch, which creates an effect the first time and reuses it
 * afterwards, then plays a sound through the source found by Init.
 */
#include "game/play/hand.h"

#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/fx/particle_system.h"
#include "engine/reflect/type_builder.h"

namespace game {

void Hand::Init(PlayerAnimator*, std::shared_ptr<EquipmentPassport>) {
  _audioSource = GetComponent<engine::AudioSource>();
}

void Hand::VisualEffect(engine::Transform*) {
  if (!gameObject()->activeInHierarchy()) return;
  StartCoroutine(Punch());
}

engine::Routine Hand::Punch() {
  co_await engine::WaitForSeconds(0.5f);
  // A living effect emits one more particle instead of being spawned again, so the template drawn
  // first stays in use until its object is destroyed.
  if (engine::GameObject* effect = attackEffect.Get()) {
    if (auto* ps = effect->GetComponentInChildren<engine::ParticleSystem>()) ps->Emit(1);
  } else if (!projectiles.empty()) {
    const auto& pick = projectiles[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(projectiles.size())))];
    engine::Transform* at = spawnPosition.Get() ? spawnPosition.Get() : transform();
    // Parented to the hand, so the effect follows it between punches.
    if (auto tmpl = pick.Get()) attackEffect = engine::Instantiate(tmpl, at->position(), engine::Quaternion::identity, transform());
  }
  engine::AudioSource* source = _audioSource.Get();
  if (source && !punchSounds.empty()) {
    const auto& clip = punchSounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(punchSounds.size())))];
    source->SetClip(clip.Get());
    source->Play();
  }
}

void Hand::Reflect(engine::TypeBuilder<Hand>& t) {
  t.Field("projectiles", &Hand::projectiles)
      .Field("spawnPosition", &Hand::spawnPosition)
      .Field("punchSounds", &Hand::punchSounds)
      .Field("spawnEffects", &Hand::spawnEffects);
}

}  // namespace game
