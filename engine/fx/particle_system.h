#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"

namespace engine {

class GameObject;
template <class T>
class TypeBuilder;

/// Frame particles live in: the system's own (they move with it) or the world.
enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
/// What happens to the object when a system has stopped and its last particle died.
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2 };
/// Volume new particles start in.
enum class ParticleSystemShapeType { Sphere = 0, Cone = 1, Box = 2 };
/// Whether Stop keeps the live particles.
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

/// A number of particles emitted at a time into the cycle, optionally repeated.
struct ParticleBurst {
  /// Seconds into the cycle.
  float time = 0;
  int count = 30;
  /// How many times it fires per cycle; 0 repeats until the cycle ends.
  int cycleCount = 1;
  /// Seconds between repeats.
  float repeatInterval = 0.01f;
  /// Chance (0..1) that each firing emits.
  float probability = 1;
};

/// Settings of the whole system.
struct ParticleMainModule {
  /// Length of one cycle in seconds.
  float duration = 5;
  /// Whether cycles repeat.
  bool loop = true;
  /// Seconds a particle lives.
  float startLifetime = 5;
  /// Speed along the shape's direction, metres a second.
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white;
  /// Multiple of the physics gravity applied to particles.
  float gravityModifier = 0;
  /// Emission stops while this many particles live.
  int maxParticles = 1000;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  /// Multiplies the frame time.
  float simulationSpeed = 1;
  /// Starts playing in the first frame the system is enabled.
  bool playOnAwake = true;
  ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
};

/// Continuous emission and bursts.
struct ParticleEmissionModule {
  bool enabled = true;
  /// Particles a second.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
};

/// Where particles start and which way they go (in the system's frame; cone and box emit along +z).
struct ParticleShapeModule {
  bool enabled = true;
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  /// Sphere radius, or cone base radius.
  float radius = 1;
  /// Cone half-angle in degrees, 0 to 90.
  float angle = 25;
  /// Box size.
  Vector3 scale = Vector3::one;
  /// Offset and Euler rotation of the shape.
  Vector3 position = Vector3::zero;
  Vector3 rotation = Vector3::zero;
};

/// Collisions of particles with the physics world: each moving particle casts a ray along its step.
struct ParticleCollisionModule {
  bool enabled = false;
  /// Layers particles collide with.
  int collidesWith = kAllLayers;
  /// Fraction of speed lost at each hit, 0 to 1.
  float dampen = 0;
  /// Fraction of the reflected normal speed kept, 0 to 1.
  float bounce = 1;
  /// Fraction of the start lifetime lost at each hit.
  float lifetimeLoss = 0;
  /// Whether hits send OnParticleCollision.
  bool sendCollisionMessages = true;
};

/// One live particle. Position and velocity are in the simulation space.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  float startLifetime = 0;
  float remainingLifetime = 0;
  float startSize = 1;
  Color startColor = Color::white;
  uint32_t randomSeed = 0;
};

/// A particle hitting a collider during the last simulation step.
struct ParticleCollisionEvent {
  /// World point of the hit.
  Vector3 intersection;
  /// Surface normal at the hit.
  Vector3 normal;
  /// World velocity of the particle when it hit.
  Vector3 velocity;
  /// The collider hit; valid during the step's messages.
  Component* colliderComponent = nullptr;
};

/// Emits and simulates particles headless (no drawing). Particles advance once a frame in
/// FramePhase::Animation by the scaled frame time; random choices come from engine::Random, so a
/// seeded run repeats exactly.
///
/// With collisions on, each step's hits are grouped by the object hit: every Behaviour of the
/// system's object receives OnParticleCollision(hit object) and every Behaviour of the hit
/// object receives OnParticleCollision(system's object), once per object and step. In those calls
/// GetCollisionEvents lists that step's hits with the object, one per particle hit.
class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  ~ParticleSystem() override;

  ParticleMainModule& main() { return main_; }
  const ParticleMainModule& main() const { return main_; }
  ParticleEmissionModule& emission() { return emission_; }
  ParticleShapeModule& shape() { return shape_; }
  ParticleCollisionModule& collision() { return collision_; }

  /// Starts (or resumes after Pause) playing.
  void Play();
  /// Stops emitting; the system stays playing until its particles have died (or are cleared).
  void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  /// Freezes emission and particles until Play.
  void Pause();
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles now, playing or not (up to maxParticles).
  void Emit(int count);
  /// Advances the system by `seconds` as a frame would (what the frame hook calls).
  void Simulate(float seconds);

  /// Playing: emitting, or stopped with particles still alive.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  /// Copies the live particles into `out`; returns how many.
  int GetParticles(std::vector<Particle>& out) const;
  /// Replaces the live particles (beyond maxParticles are dropped).
  void SetParticles(const std::vector<Particle>& particles);
  /// World position of a particle of this system.
  Vector3 WorldPosition(const Particle& p) const;
  /// Hits with `other` during the last step, into `out`; returns how many.
  int GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<ParticleSystem>& t);

 private:
  struct HitGroup {
    Ref<GameObject> other;
    std::vector<ParticleCollisionEvent> events;
  };

  void StartCycle();
  void EmitOne();
  void RunEmission(float dt);
  void StepParticles(float dt);
  void Collide(Particle& p, const Vector3& worldFrom, const Vector3& worldTo);
  void SendCollisionMessages();
  void Finish();
  Vector3 ToWorldDirection(const Vector3& v) const;
  Vector3 ToSimulationDirection(const Vector3& v) const;

  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleShapeModule shape_;
  ParticleCollisionModule collision_;

  std::vector<Particle> particles_;
  std::vector<int> burstFired_;
  std::vector<HitGroup> hits_;
  float time_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool autoPlayPending_ = false;
  bool registered_ = false;

  friend class ParticleSimulation;
};

/// Registers ParticleSystem, its modules and enums with their stored fields; safe to repeat.
void RegisterFxTypes();

}  // namespace engine
