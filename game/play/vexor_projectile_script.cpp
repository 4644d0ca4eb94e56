/*
 * Flies a shot by sweeping a sphere ahead of it on every physics step, so that a fast shot cannot
 * pass through a thin collider between two steps. Start-up may be reached from Launch, Start or
 * the first physics step, whichever comes first. Each step then turns the shot along its velocity
 * and looks for contact. A shot ends once, by hit or by age, and the finished flag shuts out
 * further steps.
 */
#include "game/play/vexor_projectile_script.h"

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/game_manager.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Seconds each leftover effect lives before it is destroyed; they are separate from the
// projectile, which is gone sooner.
constexpr float kMuzzleLife = 1.5f;
constexpr float kImpactLife = 3.5f;
constexpr float kTrailLife = 2;

}  // namespace

void VexorProjectileScript::Awake() { spawnedAt_ = transform()->position(); }

void VexorProjectileScript::Start() { Init(); }

// Guarded by isInit because three callers can reach it; a second run would add another flight
// effect and restart the lifetime clock.
void VexorProjectileScript::Init() {
  if (isInit) return;
  engine::Transform* t = transform();
  if (auto flight = projectileParticle.Get())
    projectileParticleInstance = engine::Instantiate(flight, t->position(), t->rotation(), t);
  if (auto muzzle = muzzleParticle.Get())
    Destroy(engine::Instantiate(muzzle, t->position(), t->rotation()), kMuzzleLife);
  rigidBody = GetComponent<engine::Rigidbody>();
  transformRigidbody = rigidBody;
  sphereCollider = GetComponent<engine::SphereCollider>();
  startFlyingTime = engine::Time::time();
  isInit = true;
}

void VexorProjectileScript::SetScale(Vector3 scale) {
  if (GameObject* flight = projectileParticleInstance.Get()) flight->transform()->SetLocalScale(scale);
}

void VexorProjectileScript::FixedUpdate() {
  if (finished_) return;
  // A fixed step can come before the first frame's start-up.
  Init();
  // An expired shot leaves no impact effect and reports no hit. With a start at 10 s and the
  // default 5 s, it goes on the first step later than 15 s.
  if (engine::Time::time() > startFlyingTime + maxFlyingTime) {
    finished_ = true;
    Destroy(gameObject());
    return;
  }
  engine::Rigidbody* body = transformRigidbody.Get();
  const Vector3 velocity = body ? body->velocity() : Vector3::zero;
  const float speed = velocity.magnitude();
  // A zero velocity gives no direction to look along, so the last rotation is kept.
  if (speed > 0) transform()->SetRotation(Quaternion::LookRotation(velocity));

  const engine::SphereCollider* sphere = sphereCollider.Get();
  const float radius = sphere ? sphere->radius() : colliderRadius;
  const float step = engine::Time::fixedDeltaTime();
  Vector3 direction = velocity;
  // Gravity's gain over one step bends only the sweep's direction; its length below still comes
  // from the current speed.
  if (body && body->useGravity()) direction += engine::Physics::gravity() * step;
  if (direction.magnitude() <= 0.00001f) return;  // at rest: nothing to sweep
  direction = direction.normalized();
  // Distance covered in one step: at 20 units per second and a 0.02 s step, the sweep is 0.4 units
  // long.
  const float length = speed * step;

  engine::RaycastHit hit;
  // Physics steps before the first frame move a new shot without a sweep; cover that stretch first.
  if (!sweptOnce_) {
    // Set before the sweep so that this catch-up runs once. A shot at rest returns earlier and
    // keeps it pending until it moves.
    sweptOnce_ = true;
    const Vector3 gap = transform()->position() - spawnedAt_;
    if (gap.magnitude() > 0.00001f && Sweep(spawnedAt_, radius, gap.normalized(), gap.magnitude(), hit)) {
      OnHit(hit);
      return;
    }
  }
  if (Sweep(transform()->position(), radius, direction, length, hit)) OnHit(hit);
}

// Takes the first collider that is not a character's capsule, in the order the cast returns them,
// and leaves `hit` untouched when it returns false.
bool VexorProjectileScript::Sweep(Vector3 from, float radius, Vector3 direction, float length,
                                  engine::RaycastHit& hit) const {
  // A character's movement capsule is not its body: shots pass it and meet the bones inside.
  for (const engine::RaycastHit& h : engine::Physics::SphereCastAll(from, radius, direction, length,
                                                                    engine::kAllLayers, engine::TriggerPolicy::Ignore))
    if (!dynamic_cast<const engine::CharacterController*>(h.collider)) {
      hit = h;
      return true;
    }
  return false;
}

void VexorProjectileScript::OnHit(const engine::RaycastHit& hit) {
  finished_ = true;
  // Backs off along the normal: a hit on flat ground at height 0 with an offset of 0.15 puts the
  // shot and its impact effect at 0.15.
  const Vector3 at = hit.point + hit.normal * collideOffset;
  transform()->SetPosition(at);
  GameObject* impact = nullptr;
  if (auto tmpl = impactParticle.Get())
    impact = engine::Instantiate(tmpl, at, Quaternion::FromToRotation(Vector3::up, hit.normal));

  // The first system is the projectile's own look; trails after it stay behind and fade.
  std::vector<engine::ParticleSystem*> systems = gameObject()->GetComponentsInChildren<engine::ParticleSystem>();
  for (size_t i = 1; i < systems.size(); ++i) {
    GameObject* trail = systems[i]->gameObject();
    // A system on the projectile's own object is passed over, since it must go with the
    // projectile.
    if (trail == gameObject() || trail->name().find("Trail") == std::string::npos) continue;
    // Detached before the projectile is destroyed, or the trail would vanish with its parent.
    trail->transform()->SetParent(nullptr, true);
    Destroy(trail, kTrailLife);
  }

  // Without a manager or router the hit is simply not passed on; the shot still ends below.
  if (GameManager* hub = GameManager::Instance.Get())
    if (CollisionDismembermentPhysics* router = hub->collisionDismembermentPhysics.Get())
      router->DismemberCollider(hit.collider);

  if (impact) Destroy(impact, kImpactLife);
  Destroy(gameObject());
}

VexorProjectileScript* VexorProjectileScript::Launch(const std::shared_ptr<engine::Template>& tmpl,
                                                    const std::shared_ptr<EquipmentPassport>& weapon,
                                                    engine::Vector3 origin, engine::Vector3 target, float force) {
  engine::GameObject* shot = tmpl ? engine::Instantiate(tmpl, origin, engine::Quaternion::identity) : nullptr;
  if (!shot) return nullptr;
  shot->transform()->LookAt(target);
  // The push follows the object's forward, so the turn toward the target has to come first.
  if (auto* body = shot->GetComponent<engine::Rigidbody>()) body->AddForce(shot->transform()->forward() * force);
  auto* projectile = shot->GetComponent<VexorProjectileScript>();
  if (projectile) {
    projectile->currentWeapon = weapon;
    // Run here without waiting for Start, because SetScale acts on the flight effect's instance,
    // which Init makes.
    projectile->Init();
    projectile->SetScale(engine::Vector3(0.25f, 0.25f, 0.25f));
  }
  return projectile;
}

void VexorProjectileScript::Reflect(engine::TypeBuilder<VexorProjectileScript>& t) {
  using C = VexorProjectileScript;
  t.Field("impactParticle", &C::impactParticle)
      .Field("projectileParticle", &C::projectileParticle)
      .Field("muzzleParticle", &C::muzzleParticle)
      .Field("colliderRadius", &C::colliderRadius)
      .Field("collideOffset", &C::collideOffset)
      .Field("maxFlyingTime", &C::maxFlyingTime);
}

}  // namespace game
