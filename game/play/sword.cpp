/*
 * Plays a blade's strike as a timed sequence: each VisualEffect call on an active object starts a
 * routine that shows the slash, then the hit effect together with the sound. Both effect instances
 * are kept, so later strikes emit on them.
 */
#include "game/play/sword.h"

#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/fx/particle_system.h"
#include "engine/reflect/type_builder.h"

namespace game {

void Sword::Init(PlayerAnimator*, std::shared_ptr<EquipmentPassport>) {
  _audioSource = GetComponent<engine::AudioSource>();
}

void Sword::VisualEffect(engine::Transform*) {
  if (!gameObject()->activeInHierarchy()) return;
  StartCoroutine(Slash());
}

void Sword::ShowEffect(engine::Ref<engine::GameObject>& effect, const std::shared_ptr<engine::Template>& tmpl) {
  if (engine::GameObject* live = effect.Get()) {
    // A live effect gets one more particle and `tmpl` is ignored, which is why callers may then
    // pass null.
    if (auto* ps = live->GetComponentInChildren<engine::ParticleSystem>()) ps->Emit(1);
    return;
  }
  if (!tmpl) return;
  engine::Transform* at = spawnPosition.Get() ? spawnPosition.Get() : transform();
  effect = engine::Instantiate(tmpl, at->position(), engine::Quaternion::identity, transform());
}

engine::Routine Sword::Slash() {
  co_await engine::WaitForSeconds(0.4f);
  // Without a slash template the routine ends here, so the hit effect and the sound are skipped
  // too.
  if (!attackEffect.Get()) {
    auto slash = FindProjectile(EffectName());
    if (!slash) co_return;
    ShowEffect(attackEffect, slash);
  } else {
    ShowEffect(attackEffect, nullptr);
  }
  co_await engine::WaitForSeconds(0.2f);
  std::shared_ptr<engine::Template> hit;
  // The draw happens only while no hit effect is live, so the first pick serves later strikes.
  if (!hitEffect.Get() && !projectilesHit.empty())
    hit = projectilesHit[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(projectilesHit.size())))].Get();
  ShowEffect(hitEffect, hit);
  if (engine::AudioSource* source = _audioSource.Get()) source->Play();
}

void Sword::Reflect(engine::TypeBuilder<Sword>& t) {
  t.Field("projectilesHit", &Sword::projectilesHit)
      .Field("spawnPosition", &Sword::spawnPosition)
      .Field("spawnEffects", &Sword::spawnEffects);
}

}  // namespace game
