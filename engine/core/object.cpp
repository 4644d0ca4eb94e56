/*
 * Gives each Object a slot and a generation, so that a handle can tell a live object from a
 * destroyed one whose slot was reused. The Object constructor registers and the destructor
 * unregisters, while Ref looks ids up through ResolveObject.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

// Slot table behind every handle; slot 0 is never used so a zero id is none.
struct ObjectTable {
  struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> freeSlots;
  int nextInstanceId = 1;

  ObjectId Register(Object* obj) {
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].ptr = obj;
    return {index, slots[index].generation};
  }

  void Unregister(ObjectId id) {
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation) return;
    s.ptr = nullptr;
    // Makes old ids stale before the slot is reused: after {5, 1} is unregistered, the next object
    // in slot 5 gets {5, 2}, and {5, 1} resolves to null.
    ++s.generation;
    freeSlots.push_back(id.index);
  }
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

namespace detail {

Object* ResolveObject(ObjectId id) {
  ObjectTable& t = Table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const auto& s = t.slots[id.index];
  return s.generation == id.generation ? s.ptr : nullptr;
}

void ThrowDeadRef(const char* typeName) {
  throw DeadRefError(std::string("dereferenced a handle to a destroyed or missing object of type ") + typeName);
}

}  // namespace detail

// Instance ids just count up from 1 and, unlike slots, are not handed out again.
Object::Object() : id_(Table().Register(this)), instanceId_(Table().nextInstanceId++) {}

Object::~Object() { Table().Unregister(id_); }

}  // namespace engine
