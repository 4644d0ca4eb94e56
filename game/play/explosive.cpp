/*
 * Runs a bomb from arming to removal. Init stores the record and raises a flag, which the next
 * Update turns into a tween sequence of flashes and beeps whose last step calls OnExplose.
 * Meanwhile the trigger callbacks keep a list of the NPCs in the volume, and the blast works from
 * that list as it stands at that moment. A coroutine then waits before destroying the effect and
 * the bomb. The clip index is shared state: it selects the beep until the blast switches it.
 */
#include "game/play/explosive.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/tween/tween.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/npc/ragdoll_push_and_get_up.h"

namespace game {

using engine::Log;
using engine::Vector3;

void Explosive::Init(std::shared_ptr<EquipmentPassport> _passport) {
  // A null record leaves the flag untouched, so this call starts no fuse.
  if (!_passport) {
    Log::Error("{}: a bomb without a record does not arm", gameObject()->name());
    return;
  }
  passport = std::move(_passport);
  isActivate = true;
  // Replaces a source handed over earlier through AudioSource(); one handed over later wins, as
  // PlaySound reads the field on each call.
  audioSource = GetComponent<engine::AudioSource>();
}

void Explosive::AudioSource(engine::AudioSource* audio) { audioSource = audio; }

void Explosive::Update() {
  if (!isActivate) return;
  // Cleared before the fuse starts, so one arming starts one fuse and not one per frame.
  isActivate = false;
  StartFuse();
}

void Explosive::StartFuse() {
  // The first beep sounds at once; the sequence adds two more, after the first and second flash.
  PlaySound();
  // The tweens hold the light by handle, and the sequence dies with the bomb: a bomb deleted during the
  // fuse never blows up.
  engine::Ref<engine::Light> light = redFlash;
  auto to = [light](float intensity) {
    // The getter and setter look the light up on each use, so a missing or destroyed light only
    // loses the flash and the fuse still runs to the blast.
    return engine::Tweens::To([light] { return light.Get() ? light.Get()->intensity() : 0.0f; },
                              [light](float v) {
                                if (engine::Light* l = light.Get()) l->SetIntensity(v);
                              },
                              intensity, kStep);
  };
  engine::Ref<Explosive> self(this);
  auto beep = [self] {
    if (Explosive* e = self.Get()) e->PlaySound();
  };
  auto blast = [self] {
    if (Explosive* e = self.Get()) e->OnExplose();
  };
  engine::Sequence fuse = engine::Tweens::NewSequence();
  // Each flash takes a 1 s wait, a 1 s rise and a 1 s fall, so the beeps come at 3 s and 6 s and
  // the blast at 9 s.
  fuse.Append(to(kFlashIntensity).SetDelay(kStep))
      .Append(to(0).OnComplete(beep))
      .Append(to(kFlashIntensity).SetDelay(kStep))
      .Append(to(0).OnComplete(beep))
      .Append(to(kFlashIntensity).SetDelay(kStep))
      .Append(to(0).OnComplete(blast));
  fuse.SetTarget(this);
}

void Explosive::PlaySound() {
  engine::AudioSource* source = audioSource.Get();
  // A missing source or an index outside the list means silence, not an error, so a bomb with only
  // a beep clip still explodes.
  if (!source || clipIndex < 0 || clipIndex >= static_cast<int>(sounds.size())) return;
  source->SetClip(sounds[static_cast<size_t>(clipIndex)].Get());
  source->Play();
}

void Explosive::OnExplose() {
  if (engine::ParticleSystem* fx = effect.Get()) {
    fx->Play();
    // Detached before the body is kicked, so the effect stays where the blast happened. It no
    // longer goes with the bomb's object, which is why RemoveAfterBlast destroys it separately.
    fx->transform()->SetParent(nullptr, true);
  }
  if (engine::Rigidbody* body = rigidbody.Get()) body->AddForce({0, 0, force}, engine::ForceMode::Impulse);
  // Must come before PlaySound, which picks its clip by this index.
  clipIndex = 1;
  PlaySound();

  const Vector3 at = transform()->position();
  // A bomb activated without a record still blows up, with 0 damage.
  const int damage = passport ? passport->eqSer.damage : 0;
  // A copy: the hits may change who stands in the volume.
  const std::vector<engine::Ref<NPCController>> victims = npcCollider;
  int gone = 0;
  for (const engine::Ref<NPCController>& ref : victims) {
    NPCController* npc = ref.Get();
    // The handles do not keep an NPC alive; one destroyed while listed reads as null here and is
    // only counted for the log.
    if (!npc) {
      ++gone;
      continue;
    }
    npc->ApplyHit(damage, at, nullptr, kHitDelay, false);
    if (NPCRagdollDismember* body = npc->npcRagdollDismember.Get()) body->DismemberFullBody();
    if (RagdollPushAndGetUp* push = npc->ragdollPushAndGetUp.Get()) push->PushRagDoll(at);
  }
  if (gone > 0) Log::Info("{}: {} NPC(s) in the blast were already gone", gameObject()->name(), gone);
  // The bomb has to outlive the blast for a while, as its audio source is playing the blast sound.
  StartCoroutine(RemoveAfterBlast());
}

engine::Routine Explosive::RemoveAfterBlast() {
  co_await engine::WaitForSeconds(kRemovalDelay);
  if (engine::ParticleSystem* fx = effect.Get()) engine::Object::Destroy(fx->gameObject());
  engine::Object::Destroy(gameObject());
}

void Explosive::AddNpc(engine::Collider* other) {
  // Ragdoll parts are children without the controller; only the NPC's own colliders count.
  NPCController* npc = other ? other->gameObject()->GetComponent<NPCController>() : nullptr;
  if (!npc) return;
  // Enter and every Stay report the same NPC, and it may have several colliders; without this
  // check it would be hit once per entry.
  const bool listed = std::any_of(npcCollider.begin(), npcCollider.end(),
                                  [npc](const engine::Ref<NPCController>& r) { return r.Get() == npc; });
  if (!listed) npcCollider.emplace_back(npc);
}

void Explosive::OnTriggerEnter(engine::Collider* other) { AddNpc(other); }

// Repeating the add puts an NPC back if one of its colliders left while another is still inside.
void Explosive::OnTriggerStay(engine::Collider* other) { AddNpc(other); }

void Explosive::OnTriggerExit(engine::Collider* other) {
  NPCController* npc = other ? other->gameObject()->GetComponent<NPCController>() : nullptr;
  if (!npc) return;
  // Also drops handles whose NPC is gone, since no later exit could match them.
  std::erase_if(npcCollider, [npc](const engine::Ref<NPCController>& r) { return r.Get() == npc || !r.Get(); });
}

// The record is not among the registered fields; Init supplies it.
void Explosive::Reflect(engine::TypeBuilder<Explosive>& t) {
  using C = Explosive;
  t.Field("effect", &C::effect)
      .Field("redFlash", &C::redFlash)
      .Field("rigidbody", &C::rigidbody)
      .Field("sounds", &C::sounds)
      .Field("audioSource", &C::audioSource)
      .Field("isActivate", &C::isActivate)
      .Field("force", &C::force)
      .Field("npcCollider", &C::npcCollider)
      .Field("clipIndex", &C::clipIndex);
}

}  // namespace game
