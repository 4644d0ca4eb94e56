/*
 * Keeps the physics settings of the current world and carries out the switches that read and
 * change them. Reads go through PhysicsSettings::Current, which falls back to one shared built-in
 * object, while most writes go through SettingsOwner, which logs an error when there is no world.
 * Changes that can touch the layer matrix also raise matrixVersion_. Ignored collider pairs are
 * kept apart from the settings, in the module's Impl, so replacing the settings leaves them alone.
 * Load gathers a whole file into local values and commits them only after everything has been
 * accepted.
 */
#include "engine/physics/physics_settings.h"

#include <cmath>
#include <limits>

#include "engine/json/json.h"
#include "engine/physics/bullet_backend.h"

namespace engine {

using namespace detail;

namespace detail {

// Returns a reference, so it is for callers that require a world. FindImpl is the variant that can
// report absence.
PhysicsWorld::Impl& CurrentImpl() { return World::Current().Module<PhysicsWorld>().impl(); }

// Null when there is no world or the world has no physics module, which lets a plain question be
// answered without requiring either.
PhysicsWorld::Impl* FindImpl() {
  World* w = World::CurrentOrNull();
  PhysicsWorld* m = w ? w->FindModule<PhysicsWorld>() : nullptr;
  return m ? &m->impl() : nullptr;
}

// Sorting the ids makes the key the same for (a, b) and (b, a). Ids 7 and 3 give x = 3 and y = 7,
// so the key is 0x0000000300000007. Both pointers must be non-null.
uint64_t PhysicsPairKey(const Collider* a, const Collider* b) {
  uint32_t x = static_cast<uint32_t>(a->instanceId()), y = static_cast<uint32_t>(b->instanceId());
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

}  // namespace detail

// Drops each pair that involves c. Its id may sit in either half of a key, because the halves are
// ordered by value, so both are compared and the whole set is scanned.
void PhysicsWorld::Impl::ForgetIgnores(const Collider* c) {
  if (ignoredPairs.empty()) return;
  const uint32_t id = static_cast<uint32_t>(c->instanceId());
  for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();) {
    // erase returns the next iterator, so the loop advances by hand only when the entry is kept;
    // advancing an erased iterator would be undefined.
    if (static_cast<uint32_t>(*it >> 32) == id || static_cast<uint32_t>(*it) == id) it = ignoredPairs.erase(it);
    else ++it;
  }
}

namespace {

// Built on first use and never changed, so Current can hand out a reference to it when no world
// has settings of its own.
const PhysicsSettings& BuiltIn() {
  static const PhysicsSettings s;
  return s;
}

// Physics module of the current world; none (and an error naming the call) without a world.
PhysicsWorld* SettingsOwner(const char* call) {
  World* w = World::CurrentOrNull();
  if (!w) {
    Log::Error("{}: no world exists", call);
    return nullptr;
  }
  // A write needs a place to be stored, so this asks for the module itself, where reads use
  // FindModule and settle for the built-in values.
  return &w->Module<PhysicsWorld>();
}

// Reads "gravity": [x, y, z].
bool ReadVector(const Json& j, const char* what, Vector3& out, std::string& why) {
  // The size is tested before any element is touched, so the indexing cannot run past the array.
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
    why = fmt::format("\"{}\" must be an array of three numbers", what);
    return false;
  }
  const Vector3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
  // A valid JSON number can still exceed float: 1e39 becomes infinity here and is refused.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    why = fmt::format("\"{}\" is out of range", what);
    return false;
  }
  out = v;
  return true;
}

// Layer index of a key such as "8": 0 to 31, or -1.
int LayerIndexOf(const std::string& key) {
  // At most two characters keeps the value at 99 or less, so it cannot overflow. "08" is accepted
  // as 8, "32" fails the final test, and "-1" fails on its sign.
  if (key.empty() || key.size() > 2) return -1;
  int index = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index <= 31 ? index : -1;
}

}  // namespace

// Sets all 32 bits in all 32 rows, so every layer starts out colliding with every layer, itself
// included. The array has no initializer in its declaration and depends on this loop.
PhysicsSettings::PhysicsSettings() {
  for (auto& row : layerCollisionMasks) row = 0xffffffffu;
}

// The result refers to the live settings of the module, so later setter calls show through it. It
// should not be kept beyond the life of that world.
const PhysicsSettings& PhysicsSettings::Current() {
  World* w = World::CurrentOrNull();
  PhysicsWorld* m = w ? w->FindModule<PhysicsWorld>() : nullptr;
  return m ? m->settings() : BuiltIn();
}

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  settings_ = settings;
  // Raised even if the masks are equal, since the settings are replaced whole and not compared.
  matrixVersion_++;
}

void PhysicsSettings::Apply() const {
  if (PhysicsWorld* m = SettingsOwner("PhysicsSettings::Apply")) m->SetSettings(*this);
}

void PhysicsSettings::ResetToDefaults() {
  // A world without a physics module already has the built-in settings.
  World* w = World::CurrentOrNull();
  if (PhysicsWorld* m = w ? w->FindModule<PhysicsWorld>() : nullptr) m->SetSettings(BuiltIn());
}

// Values start from the built-in defaults, not from the world's present ones, so a key left out of
// the file returns that setting to its default.
bool PhysicsSettings::Load(const std::string& path) {
  World* world = World::CurrentOrNull();
  if (!world) {
    Log::Error("physics settings {}: no world to apply them to", path);
    return false;
  }
  Json doc;
  JsonError error;
  PhysicsSettings s;
  // Layer names live outside PhysicsSettings, so they wait here until the file has been accepted;
  // setting them at once would leave some behind after a later error.
  std::vector<std::pair<int, std::string>> names;
  auto read = [&](const Json& j, std::string& why) {
    auto fail = [&](std::string what) {
      why = std::move(what);
      return false;
    };
    if (!j.is_object()) return fail("the top level must be an object");
    if (j.contains("gravity") && !ReadVector(j["gravity"], "gravity", s.gravity, why)) return false;
    // A missing key counts as success and leaves the default in place. A present but unsuitable
    // value fails the load: 3000000000 is an integer but exceeds 2147483647.
    auto readInt = [&](const char* key, int& out) {
      if (!j.contains(key)) return true;
      const Json& v = j[key];
      if (!v.is_number_integer()) return fail(fmt::format("\"{}\" must be an integer", key));
      // Non-negative numbers are read as unsigned; anything past the int range is refused.
      const bool fits = v.is_number_unsigned()
                            ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                            : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                  v.get<int64_t>() <= std::numeric_limits<int>::max();
      if (!fits)
        return fail(fmt::format("\"{}\" is out of range", key));
      out = v.get<int>();
      return true;
    };
    auto readFloat = [&](const char* key, float& out) {
      if (!j.contains(key)) return true;
      if (!j[key].is_number()) return fail(fmt::format("\"{}\" must be a number", key));
      const float f = j[key].get<float>();
      if (!std::isfinite(f)) return fail(fmt::format("\"{}\" is out of range", key));
      out = f;
      return true;
    };
    // The chain stops at the first failure, so the message names the first bad key.
    if (!readInt("defaultSolverIterations", s.defaultSolverIterations) ||
        !readInt("defaultSolverVelocityIterations", s.defaultSolverVelocityIterations) ||
        !readFloat("sleepThreshold", s.sleepThreshold) || !readFloat("bounceThreshold", s.bounceThreshold))
      return false;
    if (j.contains("queriesHitTriggers")) {
      if (!j["queriesHitTriggers"].is_boolean()) return fail("\"queriesHitTriggers\" must be true or false");
      s.queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
    }
    if (j.contains("layers")) {
      const Json& layers = j["layers"];
      if (!layers.is_object()) return fail("\"layers\" must map layer indices to names");
      for (auto it = layers.begin(); it != layers.end(); ++it) {
        const int index = LayerIndexOf(it.key());
        if (index < 0) return fail(fmt::format("layer index \"{}\" is not 0 to 31", it.key()));
        if (!it.value().is_string()) return fail(fmt::format("layer {} must be named by a string", index));
        names.emplace_back(index, it.value().get<std::string>());
      }
    }
    // Accepts an index or a name, and gives -1 for anything else. Names from this file are tried
    // before those already registered, because they have not been applied yet; this is why layers
    // is read before ignoredLayerPairs.
    auto layerOf = [&](const Json& v) {
      if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t i = v.get<int64_t>();
        if (i >= 0 && i < 32) return static_cast<int>(i);
      } else if (v.is_number_unsigned()) {
        const uint64_t i = v.get<uint64_t>();
        if (i < 32) return static_cast<int>(i);
      } else if (v.is_string()) {
        for (auto& [i, n] : names)
          if (n == v.get<std::string>()) return i;
        return LayerMask::NameToLayer(v.get<std::string>());
      }
      return -1;
    };
    if (j.contains("ignoredLayerPairs")) {
      const Json& pairs = j["ignoredLayerPairs"];
      if (!pairs.is_array()) return fail("\"ignoredLayerPairs\" must be an array of [layer, layer]");
      for (const Json& p : pairs) {
        if (!p.is_array() || p.size() != 2) return fail("each ignored pair must be [layer, layer]");
        const int a = layerOf(p[0]), b = layerOf(p[1]);
        if (a < 0 || b < 0)
          return fail(fmt::format("unknown layer {} in \"ignoredLayerPairs\"", (a < 0 ? p[0] : p[1]).dump()));
        // Both rows are cleared to keep the matrix symmetric: [8, 9] clears bit 9 of row 8 and bit
        // 8 of row 9. A pair such as [8, 8] stops a layer colliding with itself.
        s.layerCollisionMasks[a] &= ~(1u << b);
        s.layerCollisionMasks[b] &= ~(1u << a);
      }
    }
    return true;
  };
  if (!ReadJsonFile(path, doc, error) || !InterpretJson(doc, path, read, error)) {
    Log::Error("physics settings {}", error.Message());
    return false;
  }
  // Nothing outside this function has been changed before this point.
  for (auto& [i, n] : names) LayerMask::SetLayerName(i, n);
  world->Module<PhysicsWorld>().SetSettings(s);
  return true;
}

// Switches ---------------------------------------------------------------------------------------------

Vector3 Physics::gravity() { return PhysicsSettings::Current().gravity; }
// These getters also work without a world, when they report the built-in values.
int Physics::defaultSolverIterations() { return PhysicsSettings::Current().defaultSolverIterations; }
int Physics::defaultSolverVelocityIterations() { return PhysicsSettings::Current().defaultSolverVelocityIterations; }
float Physics::sleepThreshold() { return PhysicsSettings::Current().sleepThreshold; }
float Physics::bounceThreshold() { return PhysicsSettings::Current().bounceThreshold; }
bool Physics::queriesHitTriggers() { return PhysicsSettings::Current().queriesHitTriggers; }
bool Physics::autoSyncTransforms() { return PhysicsSettings::Current().autoSyncTransforms; }

// Single values are written in place without raising matrixVersion_, since the layer matrix is not
// involved.
void Physics::SetGravity(Vector3 g) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetGravity")) m->settings_.gravity = g;
}
void Physics::SetDefaultSolverIterations(int n) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetDefaultSolverIterations"))
    m->settings_.defaultSolverIterations = std::max(1, n);
}
void Physics::SetDefaultSolverVelocityIterations(int n) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetDefaultSolverVelocityIterations"))
    m->settings_.defaultSolverVelocityIterations = std::max(1, n);
}
void Physics::SetSleepThreshold(float e) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetSleepThreshold")) m->settings_.sleepThreshold = e;
}
void Physics::SetBounceThreshold(float v) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetBounceThreshold")) m->settings_.bounceThreshold = v;
}
void Physics::SetQueriesHitTriggers(bool v) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetQueriesHitTriggers")) m->settings_.queriesHitTriggers = v;
}
void Physics::SetAutoSyncTransforms(bool v) {
  if (PhysicsWorld* m = SettingsOwner("Physics::SetAutoSyncTransforms")) m->settings_.autoSyncTransforms = v;
}
// This switch belongs to the module and not to PhysicsSettings, so SetSettings, and with it Load
// and Apply, leaves it unchanged.
bool Physics::autoSimulation() { return World::Current().Module<PhysicsWorld>().autoSimulation(); }
void Physics::SetAutoSimulation(bool v) { World::Current().Module<PhysicsWorld>().SetAutoSimulation(v); }

void Physics::Simulate(float step) { World::Current().Module<PhysicsWorld>().Step(step); }
void Physics::SyncTransforms() { World::Current().Module<PhysicsWorld>().Sync(true); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Checked before the shifts below, because shifting a 32-bit value by 32 or more, or by a
  // negative count, is undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers must be 0 to 31 (got {} and {})", a, b);
    return;
  }
  PhysicsWorld* w = SettingsOwner("IgnoreLayerCollision");
  if (!w) return;
  auto& m = w->settings_.layerCollisionMasks;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  w->matrixVersion_++;
}

// An index out of range is answered as not ignored, without an error. Otherwise a set bit means
// the layers collide, hence the negation.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((PhysicsSettings::Current().layerCollisionMasks[a] >> b) & 1u);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  PhysicsWorld* w = SettingsOwner("IgnoreCollision");
  if (!w) return;
  PhysicsWorld::Impl& impl = w->impl();
  const uint64_t key = PhysicsPairKey(a, b);
  if (ignore) impl.ignoredPairs.insert(key);
  else impl.ignoredPairs.erase(key);
  // Bullet caches overlapping pairs, so a pair already found would keep its old filter result.
  // Refreshing the proxy makes it filter again. A collider without a record, or whose owner is not
  // in the world, has nothing to refresh, but its key is still stored.
  for (Collider* c : {a, b}) {
    ColliderRecord* rec = c->record_;
    if (rec && rec->owner && rec->owner->inWorld) impl.world->refreshBroadphaseProxy(rec->owner->object.get());
  }
}

// Without a world or physics module no pair can have been ignored, so the answer is false.
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
  if (!a || !b) return false;
  const PhysicsWorld::Impl* impl = FindImpl();
  return impl && impl->Ignored(a, b);
}

int PhysicsWorld::ignoredPairCount() const { return static_cast<int>(impl_->ignoredPairs.size()); }

}  // namespace engine
