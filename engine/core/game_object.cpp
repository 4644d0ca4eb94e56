/*
 * Builds, switches, searches and tears down the objects of the scene tree. Create gives an object
 * its transform, links it under a parent or into the active scene, and then lets RefreshActive
 * settle activeInHierarchy_. SetActive and DestroyNow also go through RefreshActive, which updates
 * the flags of a subtree before it passes the changed components to World. The searches walk the
 * roots of the loaded scenes, then those of the kept scene, and return only active objects.
 */
#include "engine/core/game_object.h"

#include <functional>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(std::string name) { Object::SetName(std::move(name)); }

GameObject* GameObject::Create(std::string name, Transform* parent) { return Create(std::move(name), parent, true); }

GameObject* GameObject::Create(std::string name, Transform* parent, bool active) {
  World& world = World::Current();
  auto* go = new GameObject(std::move(name));
  go->activeSelf_ = active;
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = go;
  go->transform_ = t.get();
  // components_ owns the transform and transform_ is a plain pointer to it. It goes in first
  // because components() promises that order.
  go->components_.push_back(std::move(t));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
  } else {
    world.AddRoot(go, world.activeScene_);
  }
  // Runs after linking because it reads the parent's flag. activeInHierarchy_ starts false, so an
  // object made inactive or under an inactive parent changes nothing here.
  go->RefreshActive();
  if (parent) parent->NotifyChildrenChanged();
  return go;
}

Scene GameObject::scene() const {
  const Transform* root = transform_->root();
  return {root->gameObject()->sceneHandle_};
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("layer {} of {} is out of range 0-31", layer, name());
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value || destroyed_) return;
  activeSelf_ = value;
  RefreshActive();
}

void GameObject::RefreshActive() {
  // Flags of the whole subtree change first, so callbacks see their children already (in)active.
  // Depth first, parents before children, with an explicit stack so deep hierarchies cannot overflow.
  std::vector<Ref<GameObject>> changed;
  std::vector<GameObject*> pending{this};
  while (!pending.empty()) {
    GameObject* go = pending.back();
    pending.pop_back();
    Transform* p = go->transform_->parent();
    // A parent is settled before its children are pushed, so its flag is already current. A root
    // has no parent to hold it back.
    bool now = go->activeSelf_ && !go->destroyed_ && (p ? p->gameObject()->activeInHierarchy_ : true);
    // An unchanged flag means nothing below changes either, so the subtree is skipped. Switching
    // on P with children A (own flag on) and B (own flag off) records P and A and stops at B.
    if (now == go->activeInHierarchy_) continue;
    go->activeInHierarchy_ = now;
    changed.emplace_back(go);
    const auto& children = go->transform_->children_;
    // Pushed in reverse so that the first child and its subtree are popped before the second
    // child.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back((*it)->gameObject());
  }
  World& world = World::Current();
  for (auto& ref : changed) {
    GameObject* go = ref.Get();
    if (!go) continue;
    // Read again here, since an earlier callback may have switched the object back.
    bool now = go->activeInHierarchy_;
    // Components may add components or destroy things from their callbacks; walk by index.
    for (size_t i = 0; i < go->components_.size() && ref; ++i) {
      Component* c = go->components_[i].get();
      if (!now)
        if (auto* mb = dynamic_cast<Behaviour*>(c)) world.StopRoutines(mb);
      world.RefreshComponent(c);
    }
  }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> comp, uint32_t mask) {
  if (!comp) return nullptr;
  if (destroyed_) {
    Log::Error("cannot add a component to {}: it is destroyed", name());
    return nullptr;
  }
  Component* raw = comp.get();
  // Owner and mask must be set before RefreshComponent, which may run the component's callbacks.
  raw->gameObject_ = this;
  if (auto* mb = dynamic_cast<Behaviour*>(raw)) mb->callbackMask_ = mask;
  components_.push_back(std::move(comp));
  // On an inactive object the component waits for the RefreshActive that switches the object on.
  if (activeInHierarchy_) World::Current().RefreshComponent(raw);
  return raw;
}

void GameObject::RemoveComponent(Component* comp) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == comp) {
      components_.erase(it);
      return;
    }
  }
}

void GameObject::DestroyNow() {
  // destroyed_ is set before any callback runs, so a callback asking for the same destruction
  // again ends here.
  if (destroyed_) return;
  World& world = World::Current();
  // Disable the whole subtree first (OnDisable, routines stopped), then tear down.
  if (activeInHierarchy_) {
    destroyed_ = true;  // makes RefreshActive see the subtree as inactive
    RefreshActive();
  }
  destroyed_ = true;
  // Copied because each child's DestroyNow takes that child out of children_ through RemoveChild.
  std::vector<Transform*> kids = transform_->children_;
  for (Transform* k : kids) k->gameObject()->DestroyNow();
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (auto* mb = dynamic_cast<Behaviour*>(c.get())) world.StopRoutines(mb);
    if (c->awoken_) c->OnDestroy();
  }
  if (Transform* p = transform_->parent_) {
    p->RemoveChild(transform_);
  } else {
    world.RemoveRoot(this);
  }
  // The parent or world holds a plain pointer to this object, so unlinking comes first. Deleting
  // also frees the components and retires the id, after which a Ref reads as none.
  delete this;
}

namespace {

GameObject* FindInTree(Transform* t, std::string_view name) {
  if (!t->gameObject()->activeInHierarchy()) return nullptr;
  if (t->gameObject()->name() == name) return t->gameObject();
  for (Transform* c : t->children())
    if (GameObject* g = FindInTree(c, name)) return g;
  return nullptr;
}

// Calls f on one root after another until it returns true; the kept scene comes last.
template <class F>
void ForEachLoadedRoot(F&& f) {
  World& world = World::Current();
  std::vector<Scene> scenes = world.loadedScenes();
  scenes.push_back(world.keptScene());
  for (Scene s : scenes)
    for (GameObject* root : s.GetRootGameObjects())
      if (f(root)) return;
}

}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    ForEachLoadedRoot([&](GameObject* root) { return (found = FindInTree(root->transform(), name)) != nullptr; });
    return found;
  }
  // "/Tank/Gun" gives first "Tank" and rest "Gun", while "/Tank" leaves rest empty and the root
  // itself is the match.
  bool fromRoot = slash == 0;
  std::string_view path = fromRoot ? name.substr(1) : name;
  slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  ForEachLoadedRoot([&](GameObject* root) {
    std::vector<Transform*> candidates;
    if (fromRoot) {
      if (root->name() == first) candidates.push_back(root->transform());
    } else {
      // Without a leading slash the path may start at any active object, not just at a root.
      root->transform()->VisitDepthFirst(
          [&](Transform* t) {
            if (t->gameObject()->name() == first) candidates.push_back(t);
          },
          true);
    }
    // Trying each candidate keeps a "Tank" without a "Gun" from hiding a later one that has it.
    for (Transform* c : candidates) {
      Transform* t = rest.empty() ? c : c->Find(rest);
      if (t && t->gameObject()->activeInHierarchy()) {
        found = t->gameObject();
        return true;
      }
    }
    return false;
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  ForEachLoadedRoot([&](GameObject* root) {
    root->transform()->VisitDepthFirst(
        [&](Transform* t) {
          // The visitor cannot stop the walk, so the check on found keeps the first match.
          if (!found && t->gameObject()->CompareTag(tag)) found = t->gameObject();
        },
        true);
    return found != nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  ForEachLoadedRoot([&](GameObject* root) {
    root->transform()->VisitDepthFirst(
        [&](Transform* t) {
          if (t->gameObject()->CompareTag(tag)) out.push_back(t->gameObject());
        },
        true);
    return false;
  });
  return out;
}

}  // namespace engine
