#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

/// Maps handles of a source (a template's local ids, or a cloned original) to their copies.
class RefMapper {
 public:
  virtual ~RefMapper() = default;
  /// The copy standing for `id`; `mapped` is false when `id` is not part of the source.
  virtual Object* Find(ObjectId id, bool& mapped) const = 0;
  /// Rewrites an id into another id without resolving it (template-local ids shifted when one
  /// template is nested in another); false to use Find instead.
  virtual bool MapId(ObjectId id, ObjectId& out) const {
    (void)id;
    (void)out;
    return false;
  }
};

namespace detail {

/// Id standing for the object or component with local index `slot` inside a template. Generation 0
/// is never live, so such an id resolves to nothing until it is remapped.
constexpr ObjectId LocalId(uint32_t slot) { return ObjectId{slot + 1, 0}; }
/// Whether `id` is a template-local id; `slot` receives its local index.
constexpr bool IsLocalId(ObjectId id, uint32_t& slot) {
  if (id.generation != 0 || id.index == 0) return false;
  slot = id.index - 1;
  return true;
}

/// A handle holding exactly `id` (live or template-local).
template <class T>
Ref<T> RefFromId(ObjectId id) {
  static_assert(sizeof(Ref<T>) == sizeof(ObjectId) && std::is_trivially_copyable_v<Ref<T>>,
                "Ref must be a plain id");
  return std::bit_cast<Ref<T>>(id);
}

/// Reads `obj` as a T: itself, its game object, or the first T on its game object.
template <class T>
T* ConvertObject(Object* obj) {
  if (!obj) return nullptr;
  if (T* t = dynamic_cast<T*>(obj)) return t;
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* c = dynamic_cast<Component*>(obj)) return c->gameObject();
  } else if constexpr (std::is_base_of_v<Component, T>) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
      if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (go) return go->GetComponent<T>();
  }
  return nullptr;
}

/// Points `ref` at the copy of its target when the mapper knows the target. Empty handles are
/// offered too, so a mapper sees every handle of a value in field order.
template <class T>
void RemapRef(Ref<T>& ref, const RefMapper& mapper) {
  ObjectId moved;
  if (mapper.MapId(ref.id(), moved)) {
    ref = RefFromId<T>(moved);
    return;
  }
  bool mapped = false;
  Object* copy = mapper.Find(ref.id(), mapped);
  if (mapped) ref = Ref<T>(ConvertObject<T>(copy));
}

}  // namespace detail
}  // namespace engine
