#pragma once

#include "engine/content/content_event.h"
#include "engine/reflect/type_builder.h"

namespace game {

/// A content event that can be locked: while `Locked` is set, raising it does nothing and the
/// raise is dropped, not kept for later. Zero to four typed arguments.
template <class... Args>
class BaseEvent : public engine::ContentEventOf<Args...> {
 public:
  /// Set in content or by code; a locked event calls no listener.
  bool Locked = false;

  /// Calls every stored call and listener in order unless locked. A lock taken by a listener lets
  /// the current raise finish.
  void Invoke(Args... args) {
    if (Locked) return;
    engine::ContentEventOf<Args...>::Invoke(args...);
  }

  static void Reflect(engine::TypeBuilder<BaseEvent>& t) {
    t.template Base<engine::ContentEventOf<Args...>>().Field("Locked", &BaseEvent::Locked);
  }
};

}  // namespace game
