/*
 * Plays, emits, moves and collides particles without drawing them. Enabling a system adds it to
 * the world's ParticleSimulation, which calls Simulate each frame; that settles a pending
 * auto-play, moves the live particles, emits new ones, sends collision messages and finishes a
 * system that has stopped and run empty. The playback calls and Simulate share the playing,
 * emitting and paused flags: after a plain Stop, emitting is off but playing stays on until the
 * last particle dies. Positions and velocities are kept in the simulation space and turned to
 * world space for collisions.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_simulation.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// Keeps a bounced particle just off the surface so its next ray does not start inside it.
constexpr float kSurfaceSkin = 1e-3f;

uint32_t RandomSeed() { return static_cast<uint32_t>(Random::Range(0, 0x7fffffff)); }

}  // namespace

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnEnable() {
  if (World* w = World::CurrentOrNull()) {
    w->Module<ParticleSimulation>().Add(this);
    registered_ = true;
  }
  // Auto-play waits for the next Simulate, so playOnAwake can still be set after enabling. A
  // system disabled while playing or paused keeps its flags and carries on where it was.
  if (!playing_ && !paused_) autoPlayPending_ = true;
}

void ParticleSystem::OnDisable() {
  if (registered_) {
    if (World* w = World::CurrentOrNull())
      if (auto* sim = w->FindModule<ParticleSimulation>()) sim->Remove(this);
    registered_ = false;
  }
  autoPlayPending_ = false;
}

// Playback ---------------------------------------------------------------------------------------

void ParticleSystem::StartCycle() {
  time_ = 0;
  emitDebt_ = 0;
  burstFired_.assign(emission_.bursts.size(), 0);
}

void ParticleSystem::Play() {
  autoPlayPending_ = false;
  // Resuming starts no new cycle and leaves emitting_ alone, so a system stopped and then paused
  // goes on dying out.
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && emitting_) return;
  if (!playing_ || !emitting_) StartCycle();
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
  autoPlayPending_ = false;
  paused_ = false;
  emitting_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
  // With particles left, Simulate calls Finish when the last one dies. The playing_ test keeps the
  // stop action from running for a system that never played or has already finished.
  if (playing_ && particles_.empty()) Finish();
}

void ParticleSystem::Pause() {
  autoPlayPending_ = false;
  // An idle, empty system ignores Pause, as the next Play would otherwise just lift the pause and
  // emit nothing.
  if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

// Emission ---------------------------------------------------------------------------------------

void ParticleSystem::EmitOne() {
  Vector3 pos = Vector3::zero;
  Vector3 dir = Vector3::forward;
  if (shape_.enabled) {
    switch (shape_.shapeType) {
      case ParticleSystemShapeType::Sphere: {
        pos = Random::insideUnitSphere() * shape_.radius;
        // Near the centre there is no usable outward direction, so a random one is taken; with
        // radius 0 this holds for every particle.
        dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : Random::onUnitSphere();
        break;
      }
      case ParticleSystemShapeType::Cone: {
        const Vector2 disc = Random::insideUnitCircle();
        pos = Vector3(disc.x, disc.y, 0) * shape_.radius;
        // Directions spread with the distance from the axis, up to the half-angle at the rim.
        const float spread = std::tan(MathF::Clamp(shape_.angle, 0.0f, 89.9f) * MathF::Deg2Rad);
        // Uses the unit disc, not the scaled position, so a radius of 0 still spreads. At 45
        // degrees spread is 1: a point on the rim leaves at 45 degrees, one halfway out at about
        // 26.6.
        dir = Vector3(disc.x * spread, disc.y * spread, 1).normalized();
        break;
      }
      case ParticleSystemShapeType::Box: {
        pos = Vector3(Random::Range(-0.5f, 0.5f) * shape_.scale.x, Random::Range(-0.5f, 0.5f) * shape_.scale.y,
                      Random::Range(-0.5f, 0.5f) * shape_.scale.z);
        break;
      }
    }
    const Quaternion shapeRot = Quaternion::Euler(shape_.rotation);
    pos = shape_.position + shapeRot * pos;
    dir = shapeRot * dir;
  }

  Particle p;
  p.startLifetime = main_.startLifetime;
  p.remainingLifetime = main_.startLifetime;
  p.startSize = main_.startSize;
  p.startColor = main_.startColor;
  p.randomSeed = RandomSeed();
  // World particles take the object's position and rotation once, at birth, and do not follow it
  // afterwards; local ones stay in its frame.
  if (main_.simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform()->position() + transform()->rotation() * pos;
    p.velocity = transform()->rotation() * dir * main_.startSpeed;
  } else {
    p.position = pos;
    p.velocity = dir * main_.startSpeed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  // Particles over the limit are dropped, not owed: RunEmission has already taken them off
  // emitDebt_.
  for (int i = 0; i < count && particleCount() < main_.maxParticles; ++i) EmitOne();
}

void ParticleSystem::RunEmission(float dt) {
  // A zero duration would never use up the step, and a looping system would spin here forever.
  const float duration = main_.duration > 0 ? main_.duration : 0.0001f;
  float remaining = dt;
  // A step may cross the end of a cycle: emit up to the end, start the next cycle, go on.
  while (emitting_) {
    const float from = time_;
    const float to = std::min(time_ + remaining, duration);
    const float used = to - from;
    if (emission_.enabled) {
      // Carries the fraction between steps: at 10 a second and steps of 0.016 s the debt grows by
      // 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
      emitDebt_ += emission_.rateOverTime * used;
      const int n = static_cast<int>(std::floor(emitDebt_));
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
      if (burstFired_.size() != emission_.bursts.size()) burstFired_.resize(emission_.bursts.size(), 0);
      for (size_t i = 0; i < emission_.bursts.size(); ++i) {
        const ParticleBurst& b = emission_.bursts[i];
        const float interval = b.repeatInterval > 0 ? b.repeatInterval : 0.0001f;
        // A burst fires in the step whose end reaches its time.
        auto due = [&] { return b.time + static_cast<float>(burstFired_[i]) * interval; };
        // Several repeats can fall in one step: from 0 to 0.02 s, a burst at 0 with 3 cycles and
        // interval 0.01 fires at 0, 0.01 and 0.02. The duration test ends the loop for a
        // cycleCount of 0.
        while ((b.cycleCount <= 0 || burstFired_[i] < b.cycleCount) && due() <= to + 1e-6f && due() < duration) {
          // Counted before the roll, so a failed chance uses up the firing instead of being tried
          // again.
          ++burstFired_[i];
          if (b.probability >= 1 || Random::value() < b.probability) Emit(b.count);
        }
      }
    }
    time_ = to;
    remaining -= used;
    if (time_ < duration) break;
    if (remaining < 1e-6f) remaining = 0;  // a step ending on the boundary leaves the next cycle untouched
    if (!main_.loop) {
      emitting_ = false;
      break;
    }
    StartCycle();
    if (remaining <= 0) break;
  }
}

// Simulation -------------------------------------------------------------------------------------

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (main_.simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
  return transform()->position() + transform()->rotation() * p.position;
}

Vector3 ParticleSystem::ToWorldDirection(const Vector3& v) const {
  return main_.simulationSpace == ParticleSystemSimulationSpace::World ? v : transform()->rotation() * v;
}

Vector3 ParticleSystem::ToSimulationDirection(const Vector3& v) const {
  return main_.simulationSpace == ParticleSystemSimulationSpace::World ? v
                                                                       : Quaternion::Inverse(transform()->rotation()) * v;
}

void ParticleSystem::Collide(Particle& p, const Vector3& worldFrom, const Vector3& worldTo) {
  const Vector3 step = worldTo - worldFrom;
  const float length = step.magnitude();
  if (length <= 1e-7f) return;
  RaycastHit hit;
  // The ray reaches a skin past the step, so a step that ends exactly on a surface still hits it.
  if (!Physics::Raycast(worldFrom, step / length, hit, length + kSurfaceSkin, collision_.collidesWith,
                        TriggerPolicy::Ignore))
    return;

  const Vector3 worldVelocity = ToWorldDirection(p.velocity);
  if (collision_.sendCollisionMessages && hit.collider) {
    GameObject* other = hit.collider->gameObject();
    // Grouped by object, so hits on several colliders of one object share one round of messages.
    auto group = std::find_if(hits_.begin(), hits_.end(), [&](const HitGroup& g) { return g.other.Get() == other; });
    if (group == hits_.end()) {
      hits_.push_back({Ref<GameObject>(other), {}});
      group = hits_.end() - 1;
    }
    group->events.push_back({hit.point, hit.normal, worldVelocity, hit.collider});
  }

  // Reflect the normal part of the velocity, keep `bounce` of it, then lose `dampen` of the speed.
  const float normalSpeed = Vector3::Dot(worldVelocity, hit.normal);
  // Velocity (3, -4, 0) on normal (0, 1, 0) with bounce 0.5 and dampen 0.1: tangent (3, 0, 0),
  // bounced (3, 2, 0), result (2.7, 1.8, 0).
  Vector3 tangent = worldVelocity - hit.normal * normalSpeed;
  Vector3 bounced = tangent - hit.normal * normalSpeed * MathF::Clamp01(collision_.bounce);
  bounced *= 1.0f - MathF::Clamp01(collision_.dampen);
  const Vector3 worldPos = hit.point + hit.normal * kSurfaceSkin;
  p.velocity = ToSimulationDirection(bounced);
  p.position = main_.simulationSpace == ParticleSystemSimulationSpace::World
                   ? worldPos
                   : Quaternion::Inverse(transform()->rotation()) * (worldPos - transform()->position());
  // May end the particle; StepParticles erases it after its loop, which is still walking the
  // vector.
  p.remainingLifetime -= p.startLifetime * collision_.lifetimeLoss;
}

void ParticleSystem::StepParticles(float dt) {
  const Vector3 gravity = ToSimulationDirection(Physics::gravity() * main_.gravityModifier);
  const bool collide = collision_.enabled;
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) continue;
    p.velocity += gravity * dt;
    const Vector3 from = collide ? WorldPosition(p) : Vector3::zero;
    p.position += p.velocity * dt;
    if (collide) Collide(p, from, WorldPosition(p));
  }
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
}

void ParticleSystem::Simulate(float seconds) {
  // Cleared even when paused, so GetCollisionEvents does not go on reporting an older step.
  hits_.clear();
  if (autoPlayPending_) {
    autoPlayPending_ = false;
    if (main_.playOnAwake) Play();
  }
  if (paused_ || seconds <= 0) return;
  // Moving comes before emitting, so new particles are not aged or moved in the step that creates
  // them.
  StepParticles(seconds);
  if (playing_ && emitting_) RunEmission(seconds);
  if (!hits_.empty()) SendCollisionMessages();
  // The flags are read after the messages, whose receivers may have called Play or Stop.
  if (playing_ && !emitting_ && particles_.empty()) Finish();
}

void ParticleSystem::SendCollisionMessages() {
  Ref<GameObject> self(gameObject());
  // Copy the groups' keys: a receiver may destroy either side.
  std::vector<Ref<GameObject>> others;
  for (const HitGroup& g : hits_) others.push_back(g.other);
  for (const Ref<GameObject>& otherRef : others) {
    auto send = [](GameObject* receiver, GameObject* argument) {
      // Handles are taken first because a handler may remove or disable other behaviours of the
      // receiver.
      std::vector<Ref<Behaviour>> targets;
      for (Behaviour* mb : receiver->GetComponents<Behaviour>()) targets.emplace_back(mb);
      for (const auto& t : targets)
        if (Behaviour* mb = t.Get(); mb && mb->isActiveAndEnabled()) mb->OnParticleCollision(argument);
    };
    GameObject* me = self.Get();
    GameObject* other = otherRef.Get();
    if (!me || !other) continue;
    send(me, other);
    // Both sides are looked up again after the first round. An object hit by its own particles
    // gets one round, not two.
    if ((me = self.Get()) && (other = otherRef.Get()) && other != me) send(other, me);
  }
}

void ParticleSystem::Finish() {
  // Cleared before the stop action, so OnDisable sees a stopped system and re-enabling can
  // auto-play again.
  playing_ = false;
  emitting_ = false;
  switch (main_.stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject()->SetActive(false); break;
    case ParticleSystemStopAction::Destroy: Object::Destroy(gameObject()); break;
  }
}

// Particle access --------------------------------------------------------------------------------

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out = particles_;
  return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles) {
  // Needs a maxParticles of at least 0, since it bounds the copied range. Unless paused, Simulate
  // moves these particles even when the system is not playing.
  particles_.assign(particles.begin(),
                    particles.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(particles.size()), main_.maxParticles));
}

int ParticleSystem::GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (const HitGroup& g : hits_)
    if (g.other.Get() == other) out = g.events;
  return static_cast<int>(out.size());
}

}  // namespace engine
