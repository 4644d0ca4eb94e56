/*
 * Keeps the one TypeInfo of each type, found by C++ type or by registered name. Create makes an
 * entry on first request, SetName later adds it to the name index, and the Find functions search
 * either map. One mutex guards both maps, and nothing here erases entries, so pointers handed out
 * last as long as the registry.
 */
#include "engine/reflect/type_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
  std::map<std::string, TypeInfo*, std::less<>> byName;
};

Registry& Types() {
  static Registry r;
  return r;
}

}  // namespace

TypeInfo& TypeRegistry::Create(std::type_index type, const char* compilerName) {
  Registry& r = Types();
  std::lock_guard lock(r.mutex);
  auto& slot = r.byType[type];
  if (!slot) slot.reset(new TypeInfo(type, DemangledTypeName(compilerName)));
  return *slot;
}

std::string DemangledTypeName(const char* compilerName) {
  int status = 0;
  char* plain = abi::__cxa_demangle(compilerName, nullptr, nullptr, &status);
  std::string out = status == 0 && plain ? plain : compilerName;
  std::free(plain);
  return out;
}

// Takes the registry mutex, which is not recursive, so it must not be called with that lock held.
std::string ReadableTypeName(std::type_index type) {
  {
    Registry& r = Types();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    if (it != r.byType.end()) return it->second->name();
  }
  return DemangledTypeName(type.name());
}

// Testing and setting under one lock lets just one caller per type get true.
bool TypeRegistry::ClaimReflect(TypeInfo& info) {
  std::lock_guard lock(Types().mutex);
  if (info.reflected_) return false;
  info.reflected_ = true;
  return true;
}

void TypeRegistry::SetName(TypeInfo& info, std::string name) {
  Registry& r = Types();
  std::lock_guard lock(r.mutex);
  if (info.registered_) {
    if (info.name_ != name) Log::Error("type {} is already registered as {}", name, info.name_);
    return;
  }
  auto it = r.byName.find(name);
  // The first type keeps the name; the later one stays unregistered under its C++ name.
  if (it != r.byName.end()) {
    Log::Error("two types are registered as {}", name);
    return;
  }
  info.name_ = std::move(name);
  info.registered_ = true;
  // The key comes from info because name was moved from.
  r.byName.emplace(info.name_, &info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  Registry& r = Types();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  Registry& r = Types();
  std::lock_guard lock(r.mutex);
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second.get();
}

// Looks up the dynamic type exactly, so a subclass without its own entry gives null even if its
// base has one.
const TypeInfo* TypeRegistry::FindFor(const Component* c) { return c ? Find(std::type_index(typeid(*c))) : nullptr; }

std::vector<const TypeInfo*> TypeRegistry::Registered() {
  Registry& r = Types();
  std::lock_guard lock(r.mutex);
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : r.byName) out.push_back(t);
  return out;
}

}  // namespace engine
