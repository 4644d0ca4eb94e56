/*
 * Implements what components share: access to their object's name and tag, the enabled flag, and
 * the destruction and scene-keeping calls of Object. Destroy passes the request and its delay to
 * the world, whereas DestroyImmediate runs DestroyNow at once. A component's DestroyNow that runs
 * to its end has freed the component, so nothing may touch it afterwards.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

void Component::SetName(std::string name) {
  if (gameObject_) gameObject_->SetName(std::move(name));
}

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabledSelf(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (gameObject_) World::Current().RefreshComponent(this);
}

void Component::DestroyNow() {
  if (destroyed_) return;
  if (dynamic_cast<Transform*>(this)) {
    Log::Error("a transform cannot be destroyed apart from its object ({})", name());
    return;
  }
  World& world = World::Current();
  if (enabledActive_) {
    enabledActive_ = false;
    if (auto* mb = dynamic_cast<Behaviour*>(this)) world.Unregister(mb);
    OnDisable();
  }
  // Set before OnDestroy, so a nested DestroyNow from that callback returns at the first check
  // instead of freeing the component twice.
  destroyed_ = true;
  if (auto* mb = dynamic_cast<Behaviour*>(this)) world.StopRoutines(mb);
  if (awoken_) OnDestroy();
  gameObject_->RemoveComponent(this);  // frees this
}

void Object::Destroy(Object* obj, float delay) {
  if (!obj) return;
  World::Current().RequestDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj) return;
  obj->DestroyNow();
}

void Object::KeepAcrossScenes(Object* obj) {
  // A component stands for its object; anything else, null included, leaves go null and is
  // ignored.
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  if (!go) return;
  if (go->transform()->parent()) {
    Log::Warning("KeepAcrossScenes only works for root objects ({})", go->name());
    return;
  }
  World& world = World::Current();
  world.MoveToScene(go, world.keptScene());
}

}  // namespace engine
