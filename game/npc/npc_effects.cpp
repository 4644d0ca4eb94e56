/*
 * Sound and death-effect helpers that work from an equipment record rather than from one
 * controller class, so different NPC kinds can share them. Both search a list, by title or by
 * effect name, and keep no state between calls. A missing sound passes in silence, while a missing
 * effect is logged.
 */
#include "game/npc/npc_effects.h"

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/core.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"

namespace game {

void PlayRecordSound(engine::AudioSource* source, const EquipmentPassport* pass, SoundsTitles title) {
  if (!source || !pass || pass->Sounds.empty()) return;
  // Pointers into the record's own entries, used only within this call, so no path is copied.
  std::vector<const std::string*> clips;
  for (const auto& [clip, t] : pass->Sounds)
    if (t == title) clips.push_back(&clip);
  if (clips.empty()) return;
  // The upper bound is exclusive: three clips give index 0, 1 or 2. The empty case has already
  // returned.
  const std::string& path = *clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
  auto clip = engine::Resources::Load<engine::AudioClip>(path);
  if (!clip) return;
  source->SetClip(std::move(clip));
  source->Play();
}

engine::GameObject* SpawnRecordDeathEffect(engine::Transform* body, const EquipmentPassport& pass) {
  const std::string& name = pass.eqSer.DeathEffectName;
  if (GameManager* hub = GameManager::Instance.Get())
    for (const auto& ref : hub->deathEffects) {
      std::shared_ptr<engine::Template> tmpl = ref.Get();
      // Unavailable templates are skipped, and the first one with the right name wins.
      if (!tmpl || tmpl->name() != name) continue;
      // The offset follows the body's own up axis, so a body lying on its side gets the effect
      // beside it, not above it.
      engine::GameObject* effect = engine::Instantiate(tmpl, body->position() + body->up(), engine::Quaternion::identity);
      if (effect) effect->transform()->SetLocalScale(body->localScale());
      engine::Log::Info("{} death effect {}", body->gameObject()->name(), name);
      return effect;
    }
  engine::Log::Warning("{}: no death effect named \"{}\" in the game manager's deathEffects; the death goes on without it",
                       body->gameObject()->name(), name);
  return nullptr;
}

}  // namespace game
