#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace detail {

GlobalPhysics& Globals() {
  static GlobalPhysics g;
  return g;
}

PhysicsWorld::Impl& CurrentImpl() { return World::Current().Module<PhysicsWorld>().impl(); }

PhysicsWorld::Impl* FindImpl() {
  World* w = World::CurrentOrNull();
  PhysicsWorld* m = w ? w->FindModule<PhysicsWorld>() : nullptr;
  return m ? &m->impl() : nullptr;
}

uint64_t PhysicsPairKey(const Collider* a, const Collider* b) {
  uint32_t x = static_cast<uint32_t>(a->instanceId()), y = static_cast<uint32_t>(b->instanceId());
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

bool PhysicsIgnored(const Collider* a, const Collider* b) {
  auto& m = Globals().ignoredPairs;
  return !m.empty() && m.count(PhysicsPairKey(a, b)) != 0;
}

void PhysicsForgetIgnores(const Collider* c) {
  auto& m = Globals().ignoredPairs;
  if (m.empty()) return;
  const uint32_t id = static_cast<uint32_t>(c->instanceId());
  for (auto it = m.begin(); it != m.end();) {
    if (static_cast<uint32_t>(it->first >> 32) == id || static_cast<uint32_t>(it->first) == id) it = m.erase(it);
    else ++it;
  }
}

}  // namespace detail

PhysicsSettings::PhysicsSettings() {
  for (auto& row : layerCollisionMasks) row = 0xffffffffu;
}

const PhysicsSettings& PhysicsSettings::Current() { return Globals().settings; }

void PhysicsSettings::Apply() const {
  Globals().settings = *this;
  Globals().matrixVersion++;
}

void PhysicsSettings::ResetToDefaults() { PhysicsSettings().Apply(); }

namespace {

// Reads "gravity": [x, y, z].
Vector3 ReadVector(const nlohmann::json& j, const char* what) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw std::runtime_error(fmt::format("\"{}\" must be an array of three numbers", what));
  return Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

}  // namespace

bool PhysicsSettings::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Log::Error("physics settings {}: cannot open the file", path);
    return false;
  }
  PhysicsSettings s;
  std::vector<std::pair<int, std::string>> names;
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    if (!j.is_object()) throw std::runtime_error("the top level must be an object");
    if (j.contains("gravity")) s.gravity = ReadVector(j["gravity"], "gravity");
    auto readInt = [&](const char* key, int& out) {
      if (!j.contains(key)) return;
      if (!j[key].is_number_integer()) throw std::runtime_error(fmt::format("\"{}\" must be an integer", key));
      out = j[key].get<int>();
    };
    auto readFloat = [&](const char* key, float& out) {
      if (!j.contains(key)) return;
      if (!j[key].is_number()) throw std::runtime_error(fmt::format("\"{}\" must be a number", key));
      out = j[key].get<float>();
    };
    readInt("defaultSolverIterations", s.defaultSolverIterations);
    readInt("defaultSolverVelocityIterations", s.defaultSolverVelocityIterations);
    readFloat("sleepThreshold", s.sleepThreshold);
    readFloat("bounceThreshold", s.bounceThreshold);
    if (j.contains("queriesHitTriggers")) {
      if (!j["queriesHitTriggers"].is_boolean()) throw std::runtime_error("\"queriesHitTriggers\" must be true or false");
      s.queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
    }
    if (j.contains("layers")) {
      const auto& layers = j["layers"];
      if (!layers.is_object()) throw std::runtime_error("\"layers\" must map layer indices to names");
      for (auto it = layers.begin(); it != layers.end(); ++it) {
        int index = -1;
        try {
          size_t used = 0;
          index = std::stoi(it.key(), &used);
          if (used != it.key().size()) index = -1;
        } catch (const std::exception&) {
          index = -1;
        }
        if (index < 0 || index > 31) throw std::runtime_error(fmt::format("layer index \"{}\" is not 0 to 31", it.key()));
        if (!it.value().is_string()) throw std::runtime_error(fmt::format("layer {} must be named by a string", index));
        names.emplace_back(index, it.value().get<std::string>());
      }
    }
    auto layerOf = [&](const nlohmann::json& v) {
      if (v.is_number_integer()) {
        int i = v.get<int>();
        if (i >= 0 && i < 32) return i;
      } else if (v.is_string()) {
        for (auto& [i, n] : names)
          if (n == v.get<std::string>()) return i;
        int i = LayerMask::NameToLayer(v.get<std::string>());
        if (i >= 0) return i;
      }
      throw std::runtime_error(fmt::format("unknown layer {} in \"ignoredLayerPairs\"", v.dump()));
    };
    if (j.contains("ignoredLayerPairs")) {
      const auto& pairs = j["ignoredLayerPairs"];
      if (!pairs.is_array()) throw std::runtime_error("\"ignoredLayerPairs\" must be an array of [layer, layer]");
      for (const auto& p : pairs) {
        if (!p.is_array() || p.size() != 2) throw std::runtime_error("each ignored pair must be [layer, layer]");
        const int a = layerOf(p[0]), b = layerOf(p[1]);
        s.layerCollisionMasks[a] &= ~(1u << b);
        s.layerCollisionMasks[b] &= ~(1u << a);
      }
    }
  } catch (const std::exception& e) {
    Log::Error("physics settings {}: {}", path, e.what());
    return false;
  }
  for (auto& [i, n] : names) LayerMask::SetLayerName(i, n);
  s.Apply();
  return true;
}

// Switches ---------------------------------------------------------------------------------------------

Vector3 Physics::gravity() { return Globals().settings.gravity; }
void Physics::SetGravity(Vector3 g) { Globals().settings.gravity = g; }
int Physics::defaultSolverIterations() { return Globals().settings.defaultSolverIterations; }
void Physics::SetDefaultSolverIterations(int n) { Globals().settings.defaultSolverIterations = std::max(1, n); }
int Physics::defaultSolverVelocityIterations() { return Globals().settings.defaultSolverVelocityIterations; }
void Physics::SetDefaultSolverVelocityIterations(int n) { Globals().settings.defaultSolverVelocityIterations = std::max(1, n); }
float Physics::sleepThreshold() { return Globals().settings.sleepThreshold; }
void Physics::SetSleepThreshold(float e) { Globals().settings.sleepThreshold = e; }
float Physics::bounceThreshold() { return Globals().settings.bounceThreshold; }
void Physics::SetBounceThreshold(float v) { Globals().settings.bounceThreshold = v; }
bool Physics::queriesHitTriggers() { return Globals().settings.queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool v) { Globals().settings.queriesHitTriggers = v; }
bool Physics::autoSyncTransforms() { return Globals().settings.autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool v) { Globals().settings.autoSyncTransforms = v; }
bool Physics::autoSimulation() { return World::Current().Module<PhysicsWorld>().autoSimulation(); }
void Physics::SetAutoSimulation(bool v) { World::Current().Module<PhysicsWorld>().SetAutoSimulation(v); }

void Physics::Simulate(float step) { World::Current().Module<PhysicsWorld>().Step(step); }
void Physics::SyncTransforms() { World::Current().Module<PhysicsWorld>().Sync(true); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers must be 0 to 31 (got {} and {})", a, b);
    return;
  }
  auto& m = Globals().settings.layerCollisionMasks;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  Globals().matrixVersion++;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !LayersCollide(a, b);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  const uint64_t key = PhysicsPairKey(a, b);
  auto& m = Globals().ignoredPairs;
  if (ignore) m[key] = 1;
  else m.erase(key);
  if (auto* impl = FindImpl()) {
    for (Collider* c : {a, b}) {
      ColliderRecord* rec = c->record_;
      if (rec && rec->owner && rec->owner->inWorld) impl->world->refreshBroadphaseProxy(rec->owner->object.get());
    }
  }
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return a && b && PhysicsIgnored(a, b); }

}  // namespace engine
