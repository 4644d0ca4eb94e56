/*
 * Fires a fixed number of bullets at a helper object that marks the aim. Shoot places that object
 * once per burst and then calls Fire repeatedly; Fire reads the muzzle afresh each time, so the
 * origin can move while the aim stays put. A scope guard stops the flash when the burst ends.
 */
#include "game/play/hazmat.h"

#include "engine/content/instantiate.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/play/player_attacks.h"
#include "game/play/vexor_projectile_script.h"

namespace game {

using engine::GameObject;

void Hazmat::Start() {
  if (!targetGO.Get()) targetGO = GameObject::Create("HazmatTarget");
}

void Hazmat::OnDisable() {
  if (GameObject* aim = targetGO.Get()) Destroy(aim);
  // Start and Shoot create the aim object only when the reference is empty, so clearing it lets a
  // later burst make a new one.
  targetGO.Reset();
}

bool Hazmat::Fire() {
  auto tmpl = PlayerAttacks::FindProjectile(kBullet);
  if (!tmpl) return false;
  engine::Transform* muzzle = spawnPosition.Get() ? spawnPosition.Get() : transform();
  GameObject* shot = engine::Instantiate(tmpl, muzzle->position(), engine::Quaternion::identity);
  attackEffect = shot;
  // Aiming precedes the push, which follows the bullet's forward direction. Without an aim object
  // the bullet keeps its identity rotation.
  if (GameObject* aim = targetGO.Get()) shot->transform()->LookAt(aim->transform()->position());
  if (auto* body = shot->GetComponent<engine::Rigidbody>()) body->AddForce(shot->transform()->forward() * 700.0f);
  if (auto* projectile = shot->GetComponent<VexorProjectileScript>()) {
    projectile->Init();
    projectile->SetScale(engine::Vector3(0.25f, 0.25f, 0.25f));
  }
  return true;
}

engine::Routine Hazmat::Shoot(engine::Ref<engine::Transform> target) {
  co_await engine::WaitForEndOfFrame();
  ScopeExit stopFlash([this] {
    if (engine::ParticleSystem* flash = particleSystem.Get()) flash->Stop();
  });
  if (engine::Transform* t = target.Get()) {
    if (!targetGO.Get()) targetGO = GameObject::Create("HazmatTarget");
    engine::Transform* bone = PlayerAttacks::RandomIntactBone(t->gameObject());
    // With no intact bone left, the aim rises with the target's x scale: a scale of 2 puts it 2.2
    // units above the position.
    targetGO.Get()->transform()->SetPosition(
        bone ? bone->position() : t->position() + engine::Vector3(0, 1.1f * t->localScale().x, 0));
  }
  for (int i = 0; i < kShots; ++i) {
    if (!Fire()) co_return;
    if (engine::ParticleSystem* flash = particleSystem.Get()) flash->Play();
    co_await engine::WaitForSeconds(0.1f);
  }
}

void Hazmat::Reflect(engine::TypeBuilder<Hazmat>& t) {
  t.Field("spawnPosition", &Hazmat::spawnPosition).Field("particleSystem", &Hazmat::particleSystem);
}

}  // namespace game
