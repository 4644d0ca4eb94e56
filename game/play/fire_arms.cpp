/*
 * Turns one attack into a timed series of shots. VisualEffect starts Burst, which picks a single
 * aim point and muzzle position, marks both with temporary objects, and then calls Fire for each
 * shot until the count is used up or Fire fails. Fire spawns, aims and pushes one projectile,
 * using the driver stored by Init to tell the projectile which weapon sent it. Cleanup hangs on a
 * scope guard in Burst, so it covers each way out of the firing loop.
 */
#include "game/play/fire_arms.h"

#include <string>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/player_animator.h"
#include "game/play/vexor_projectile_script.h"

namespace game {

using engine::GameObject;

void FireArms::Init(PlayerAnimator* driver, std::shared_ptr<EquipmentPassport>) { playerAnimator = driver; }

void FireArms::VisualEffect(engine::Transform* target) {
  if (!gameObject()->activeInHierarchy()) return;
  StartCoroutine(Burst(target));
}

bool FireArms::Fire(engine::Vector3 muzzle, engine::Vector3 aim) {
  // The template is looked up again for each shot; when it is missing nothing is spawned, and the
  // false result ends the burst.
  auto tmpl = FindProjectile(EffectName());
  if (!tmpl) return false;
  GameObject* shot = engine::Instantiate(tmpl, muzzle, engine::Quaternion::identity);
  attackEffect = shot;
  // Turning comes before the push, because the force below follows the projectile's own forward
  // direction.
  shot->transform()->LookAt(aim);
  if (auto* body = shot->GetComponent<engine::Rigidbody>()) body->AddForce(shot->transform()->forward() * LaunchSpeed(speed));
  if (auto* projectile = shot->GetComponent<VexorProjectileScript>()) {
    // The weapon is assigned before Init runs, so it is already in place if Init reads it. Without
    // a driver it is null.
    projectile->currentWeapon = playerAnimator ? playerAnimator->currentEquipment : nullptr;
    projectile->Init();
    projectile->SetScale(engine::Vector3(0.25f, 0.25f, 0.25f));
  }
  return true;
}

engine::Routine FireArms::Burst(engine::Ref<engine::Transform> target) {
  co_await engine::WaitForEndOfFrame();
  engine::Transform* muzzlePoint = spawnPosition.Get() ? spawnPosition.Get() : transform();
  engine::Transform* aimAt = target.Get();
  // Computed once per burst, so a target that moves afterwards does not bend the later shots.
  const engine::Vector3 aimPoint = AimPoint(aimAt, aimAt ? RandomIntactBone(aimAt->gameObject()) : nullptr,
                                            muzzlePoint->position(), Wielder(), FireArmAimMask());
  const std::string name = "spawn" + std::string(currentEquipment ? ToString(currentEquipment->equipmentType) : "");
  gameObject()->SetName(name);
  engine::Ref<GameObject> aim(GameObject::Create("AimPoint"));
  aim.Get()->transform()->SetPosition(aimPoint);
  engine::Ref<GameObject> muzzle(GameObject::Create(name));
  muzzle.Get()->transform()->SetPosition(muzzlePoint->position());
  // However the burst ends, stopped or cut short included, the flash stops and the markers go.
  ScopeExit release([this, aim, muzzle] {
    if (engine::ParticleSystem* flash = particleSystem.Get()) flash->Stop();
    if (GameObject* a = aim.Get()) Destroy(a);
    if (GameObject* m = muzzle.Get()) Destroy(m);
  });

  // The shot count comes from the equipment's healthAmount: 3 gives shots at about 0, 0.1 and 0.2
  // s, and the routine ends near 0.3 s. Without equipment the count is 0 and only the markers come
  // and go.
  const int shots = currentEquipment ? currentEquipment->eqSer.healthAmount : 0;
  for (int i = 0; i < shots; ++i) {
    GameObject* from = muzzle.Get();
    if (!from || !Fire(from->transform()->position(), aimPoint)) co_return;
    if (engine::ParticleSystem* flash = particleSystem.Get()) flash->Play();
    // The wait also follows the last shot, which leaves the flash a moment before the guard stops
    // it.
    co_await engine::WaitForSeconds(0.1f);
  }
}

void FireArms::Reflect(engine::TypeBuilder<FireArms>& t) {
  t.Field("spawnPosition", &FireArms::spawnPosition)
      .Field("particleSystem", &FireArms::particleSystem)
      .Field("speed", &FireArms::speed)
      .Field("spawnEffects", &FireArms::spawnEffects);
}

}  // namespace game
