#pragma once

#include "engine/core/core.h"

namespace game {

/// Claims a service's static instance at creation. A later copy destroys its own object and
/// reports false; the registered instance itself keeps running. `keep` marks it kept across loads.
template <class T>
bool ClaimInstance(T* self, engine::Ref<T>& instance, bool keep) {
  if (T* current = instance.Get(); current && current != self) {
    engine::Object::Destroy(self->gameObject());
    return false;
  }
  instance = engine::Ref<T>(self);
  if (keep) engine::Object::KeepAcrossScenes(self->gameObject());
  return true;
}

}  // namespace game
