#pragma once

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace game {

/// Runs `work` on `host` and waits for it there: stopping the starter (its object destroyed mid-hit)
/// leaves the work running on the host, so a hit never leaves its victim locked and a death completes.
inline engine::Routine OnHost(engine::Ref<engine::Behaviour> host, engine::Routine work) {
  engine::Behaviour* h = host.Get();
  if (!h) co_return;
  engine::Coroutine run = h->StartCoroutine(std::move(work));
  co_await run;
}

/// Clears a target's hit lock if the hit routine ends while holding it (its object deactivated).
template <class T>
struct HitLock {
  engine::Ref<T> target;
  bool held = true;
  ~HitLock() {
    if (T* t = target.Get(); held && t) t->locked = false;
  }
};

}  // namespace game
