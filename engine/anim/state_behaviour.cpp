/*
 * Keeps one process-wide table from type name to factory, guarded by a mutex, and builds a new
 * behaviour from it on request.
 */
#include "engine/anim/state_behaviour.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

struct Factories {
  std::mutex mutex;
  std::map<std::string, StateBehaviours::Factory, std::less<>> byName;
};

Factories& All() {
  static Factories f;
  return f;
}

}  // namespace

void StateBehaviours::Register(const std::string& name, Factory factory) {
  Factories& f = All();
  std::lock_guard lock(f.mutex);
  f.byName[name] = std::move(factory);
}

std::unique_ptr<StateBehaviour> StateBehaviours::Create(const std::string& name) {
  // Copied out so the factory runs after the lock is released; one that calls Register or Create
  // would otherwise lock the same mutex twice.
  Factory make;
  {
    Factories& f = All();
    std::lock_guard lock(f.mutex);
    auto it = f.byName.find(name);
    if (it == f.byName.end()) return nullptr;
    make = it->second;
  }
  return make();
}

}  // namespace engine
