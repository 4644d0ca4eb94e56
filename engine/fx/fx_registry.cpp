/*
 * Publishes particle systems to the reflection layer by name. RegisterFxTypes enters the enums,
 * then the burst and module records, then the component, so each type here is registered before
 * one whose fields use it. ParticleSystem::Reflect lists what the component exposes: its four
 * modules as stored fields, and shortcuts such as "duration" as properties that read and write the
 * same module data. The names are written out by hand, so a new module setting must be added to
 * its record, and to the shortcuts if it is to be reached directly.
 */
#include <mutex>

#include "engine/fx/particle_system.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// Modules are stored as records under their accessor names ("main", "emission", ...).

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  // Live particles, cycle counters and play flags are left out of the fields, so stored data holds
  // settings alone.
  t.Field("main", &ParticleSystem::main_)
      .Field("emission", &ParticleSystem::emission_)
      .Field("shape", &ParticleSystem::shape_)
      .Field("collision", &ParticleSystem::collision_);
  // The main settings and the play state by name (not stored: "main" holds them).
  auto setting = [&t]<class V>(const char* name, V ParticleMainModule::*m) {
    // The member pointer is captured by value because the accessors may outlive this call. V is
    // deduced from it, so one lambda serves floats, bools, colours and enums.
    t.Property(name, [m](const ParticleSystem& p) { return p.main().*m; }, [m](ParticleSystem& p, const V& v) { p.main().*m = v; });
  };
  setting("duration", &ParticleMainModule::duration);
  setting("loop", &ParticleMainModule::loop);
  // Copied into each particle at birth, like speed, size and colour, so a new value leaves live
  // particles as they are.
  setting("startLifetime", &ParticleMainModule::startLifetime);
  setting("startSpeed", &ParticleMainModule::startSpeed);
  setting("startSize", &ParticleMainModule::startSize);
  setting("startColor", &ParticleMainModule::startColor);
  // Read in each step, so it bends the path of live particles too.
  setting("gravityModifier", &ParticleMainModule::gravityModifier);
  // Lowering the limit removes no live particle. With 1000 alive and a new limit of 200, emission
  // adds nothing until 199 are left.
  setting("maxParticles", &ParticleMainModule::maxParticles);
  setting("simulationSpace", &ParticleMainModule::simulationSpace);
  setting("simulationSpeed", &ParticleMainModule::simulationSpeed);
  // Read in the first Simulate after enabling, so a value set between OnEnable and that step still
  // counts.
  setting("playOnAwake", &ParticleMainModule::playOnAwake);
  setting("stopAction", &ParticleMainModule::stopAction);
  // The getter reads emission_ directly because emission() has no const overload. The play state
  // that follows is given getters alone: it changes through Play, Stop, Pause and simulation.
  t.Property("emissionRate", [](const ParticleSystem& p) { return p.emission_.rateOverTime; },
             [](ParticleSystem& p, float v) { p.emission().rateOverTime = v; })
      .Property("isPlaying", &ParticleSystem::isPlaying)
      .Property("isEmitting", &ParticleSystem::isEmitting)
      .Property("isPaused", &ParticleSystem::isPaused)
      .Property("isStopped", &ParticleSystem::isStopped)
      .Property("time", &ParticleSystem::time)
      .Property("particleCount", &ParticleSystem::particleCount);
}

void RegisterFxTypes() {
  static std::once_flag once;
  // Concurrent callers wait here until the first registration has finished, and later calls skip
  // the block.
  std::call_once(once, [] {
    TypeRegistry::RegisterEnum<ParticleSystemSimulationSpace>(
        "ParticleSystemSimulationSpace",
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}});
    TypeRegistry::RegisterEnum<ParticleSystemStopAction>("ParticleSystemStopAction",
                                                         {{"None", ParticleSystemStopAction::None},
                                                          {"Disable", ParticleSystemStopAction::Disable},
                                                          {"Destroy", ParticleSystemStopAction::Destroy}});
    TypeRegistry::RegisterEnum<ParticleSystemShapeType>("ParticleSystemShapeType",
                                                        {{"Sphere", ParticleSystemShapeType::Sphere},
                                                         {"Cone", ParticleSystemShapeType::Cone},
                                                         {"Box", ParticleSystemShapeType::Box}});
    TypeRegistry::Register<ParticleBurst>("ParticleBurst", [](TypeBuilder<ParticleBurst>& t) {
      t.Field("time", &ParticleBurst::time)
          .Field("count", &ParticleBurst::count)
          .Field("cycleCount", &ParticleBurst::cycleCount)
          .Field("repeatInterval", &ParticleBurst::repeatInterval)
          .Field("probability", &ParticleBurst::probability);
    });
    TypeRegistry::Register<ParticleMainModule>("ParticleMainModule", [](TypeBuilder<ParticleMainModule>& t) {
      using M = ParticleMainModule;
      t.Field("duration", &M::duration)
          .Field("loop", &M::loop)
          .Field("startLifetime", &M::startLifetime)
          .Field("startSpeed", &M::startSpeed)
          .Field("startSize", &M::startSize)
          .Field("startColor", &M::startColor)
          .Field("gravityModifier", &M::gravityModifier)
          .Field("maxParticles", &M::maxParticles)
          .Field("simulationSpace", &M::simulationSpace)
          .Field("simulationSpeed", &M::simulationSpeed)
          .Field("playOnAwake", &M::playOnAwake)
          .Field("stopAction", &M::stopAction);
    });
    TypeRegistry::Register<ParticleEmissionModule>("ParticleEmissionModule", [](TypeBuilder<ParticleEmissionModule>& t) {
      t.Field("enabled", &ParticleEmissionModule::enabled)
          .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
          .Field("bursts", &ParticleEmissionModule::bursts);
    });
    TypeRegistry::Register<ParticleShapeModule>("ParticleShapeModule", [](TypeBuilder<ParticleShapeModule>& t) {
      using S = ParticleShapeModule;
      t.Field("enabled", &S::enabled)
          .Field("shapeType", &S::shapeType)
          .Field("radius", &S::radius)
          .Field("angle", &S::angle)
          .Field("scale", &S::scale)
          .Field("position", &S::position)
          .Field("rotation", &S::rotation);
    });
    TypeRegistry::Register<ParticleCollisionModule>("ParticleCollisionModule", [](TypeBuilder<ParticleCollisionModule>& t) {
      using C = ParticleCollisionModule;
      t.Field("enabled", &C::enabled)
          .Field("collidesWith", &C::collidesWith)
          .Field("dampen", &C::dampen)
          .Field("bounce", &C::bounce)
          .Field("lifetimeLoss", &C::lifetimeLoss)
          .Field("sendCollisionMessages", &C::sendCollisionMessages);
    });
    // No builder is passed here; the field list is in ParticleSystem::Reflect.
    TypeRegistry::Register<ParticleSystem>("ParticleSystem");
  });
}

}  // namespace engine
