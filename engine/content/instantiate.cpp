/*
 * Copies templates and live hierarchies into the current world. Both routes create objects parents
 * first under an inactive root, fill in the components, and rewrite handles in a second pass,
 * because a field may refer to something built later. Finish then names, places and activates the
 * root. A per-thread list of copies in progress stops a copy that leads back to its own source.
 * BuildTree leaves its roots inactive, so its caller must activate them, which ActivateRoots can
 * do for a whole tree.
 */
#include "engine/content/instantiate.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"

namespace engine {
namespace {

// Template-local ids to the objects and components just built.
class SlotMapper final : public RefMapper {
 public:
  explicit SlotMapper(const std::vector<Object*>& slots) : slots_(slots) {}
  Object* Find(ObjectId id, bool& mapped) const override {
    uint32_t slot;
    // An id that is not template-local, or whose slot is past the end, counts as unmapped rather
    // than as a null target.
    mapped = detail::IsLocalId(id, slot) && slot < slots_.size();
    return mapped ? slots_[slot] : nullptr;
  }

 private:
  // Held by reference, so the vector must outlive the mapper.
  const std::vector<Object*>& slots_;
};

// Originals to their copies.
class CloneMapper final : public RefMapper {
 public:
  void Add(const Object* from, Object* to) { map_[Key(from->id())] = to; }
  Object* Find(ObjectId id, bool& mapped) const override {
    auto it = map_.find(Key(id));
    mapped = it != map_.end();
    return mapped ? it->second : nullptr;
  }

 private:
  // Index 3 with generation 2 gives 0x300000002. With the generation in the key, a stale handle to
  // an earlier object at the same index does not match.
  static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
  std::unordered_map<uint64_t, Object*> map_;
};

// Component types already reported as not copyable, per world.
struct CloneWarnings : WorldModule {
  explicit CloneWarnings(World&) {}
  std::set<std::string> types;
};

void WarnUnclonable(const Component* c) {
  std::string type = ReadableTypeName(typeid(*c));
  if (World::Current().Module<CloneWarnings>().types.insert(type).second)
    Log::Warning("cannot copy a component of unregistered type {} (on {}); copies leave it out", type, c->name());
}

// Only the disabled state is passed on; a new component is taken to start enabled.
void SetEnabledLike(Component* copy, bool enabled) {
  if (!enabled) copy->TrySetEnabled(false);
}

// Activation comes last because it can run Awake, which should see the final name and pose. The
// rotation must be given whenever the position is, as both are dereferenced together.
GameObject* Finish(GameObject* root, bool active, const Vector3* position, const Quaternion* rotation) {
  root->SetName(root->name() + " (Clone)");
  if (position) root->transform()->SetPositionAndRotation(*position, *rotation);
  if (active) root->SetActive(true);
  return root;
}

// Copies being made on this thread, outermost first: a copy whose Awake copies its own source again
// (a template naming itself as its ragdoll, directly or through others) would never end.
struct CopyInProgress {
  const void* source;
  std::string name;
};
thread_local std::vector<CopyInProgress> tCopying;
constexpr size_t kMaxNestedCopies = 64;

// Keeps a source on the in-progress list while it is copied; `ok()` is false (and logged) when it
// is already being copied further out, or copies nest too deep.
class CopyGuard {
 public:
  CopyGuard(const void* source, std::string name) {
    auto seen = std::find_if(tCopying.begin(), tCopying.end(), [&](const CopyInProgress& c) { return c.source == source; });
    if (seen != tCopying.end() || tCopying.size() >= kMaxNestedCopies) {
      std::string chain;
      // For a loop the chain starts at the earlier copy of the same source: with A and B in
      // progress, asking for A again prints "A -> B -> A". For the depth limit it starts at the
      // outermost copy.
      for (auto it = seen != tCopying.end() ? seen : tCopying.begin(); it != tCopying.end(); ++it) chain += it->name + " -> ";
      chain += name;
      if (seen != tCopying.end()) {
        Log::Error("Instantiate: {} leads back to itself ({}); not copied", name, chain);
      } else {
        Log::Error("Instantiate: copies nest more than {} deep ({}); not copied", kMaxNestedCopies, chain);
      }
      return;
    }
    tCopying.push_back({source, std::move(name)});
    ok_ = true;
  }
  // A refused guard added nothing and must not pop. Guards are locals that end in reverse order,
  // so the last entry is this guard's own.
  ~CopyGuard() {
    if (ok_) tCopying.pop_back();
  }
  CopyGuard(const CopyGuard&) = delete;
  CopyGuard& operator=(const CopyGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

GameObject* FromTemplate(const Template& tmpl, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  CopyGuard guard(&tmpl, tmpl.path().empty() ? "template " + tmpl.name() : tmpl.path());
  if (!guard.ok()) return nullptr;
  std::vector<GameObject*> roots = detail::BuildTree(tmpl.tree(), parent);
  // A refused copy and an empty tree both give null; this test must precede the front() calls
  // below.
  if (roots.empty()) return nullptr;
  return Finish(roots.front(), tmpl.tree().nodes.front().active, position, rotation);
}

struct CloneResult {
  GameObject* root = nullptr;
  Component* wanted = nullptr;
};

CloneResult Clone(GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation,
                  const Component* want = nullptr) {
  CloneResult result;
  if (!original) {
    Log::Error("Instantiate: the original is null");
    return result;
  }
  CopyGuard guard(original, original->name());
  if (!guard.ok()) return result;
  // Snapshot the source first (the copy may be going under the original itself), parents before
  // children, without recursion so any depth of hierarchy copies.
  struct Source {
    GameObject* go;
    int parent;
  };
  std::vector<Source> sources;
  std::vector<std::pair<Transform*, int>> pending{{original->transform(), -1}};
  while (!pending.empty()) {
    auto [t, parentIndex] = pending.back();
    pending.pop_back();
    // The index is also the position of the matching copy in copies. Parents get lower indices
    // than their children, so copies[s.parent] exists by the time a child needs it.
    const int index = static_cast<int>(sources.size());
    sources.push_back({t->gameObject(), parentIndex});
    // Reversed onto the stack so children are copied in their order.
    for (int i = t->childCount() - 1; i >= 0; --i) pending.emplace_back(t->GetChild(i), index);
  }

  CloneMapper mapper;
  std::vector<GameObject*> copies;
  // The copied components and their types, kept for the handle pass after the loop.
  std::vector<std::pair<const TypeInfo*, void*>> made;
  copies.reserve(sources.size());
  for (const Source& s : sources) {
    GameObject* src = s.go;
    Transform* under = s.parent < 0 ? parent : copies[s.parent]->transform();
    // The root is created inactive whatever the original's state, which keeps the children from
    // waking even though they take their own flag at once.
    GameObject* copy = GameObject::Create(src->name(), under, s.parent < 0 ? false : src->activeSelf());
    copies.push_back(copy);
    copy->SetLayer(src->layer());
    copy->SetTag(src->tag());
    Transform* st = src->transform();
    Transform* ct = copy->transform();
    ct->SetLocalPositionAndRotation(st->localPosition(), st->localRotation());
    ct->SetLocalScale(st->localScale());
    // Without a new parent the local pose alone would lose the original's parents. An original at
    // local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) is placed at (6, 0, 0).
    if (s.parent < 0 && !parent) ct->SetPositionAndRotation(st->position(), st->rotation());
    mapper.Add(src, copy);
    mapper.Add(st, ct);
    for (const auto& c : src->components()) {
      // The copy already has its own transform, which was filled in and mapped above.
      if (c.get() == st) continue;
      const TypeInfo* type = TypeRegistry::FindFor(c.get());
      if (!type || !type->canCreate()) {
        WarnUnclonable(c.get());
        continue;
      }
      Component* cc = copy->AttachComponent(type->CreateComponent(), type->callbackMask());
      SetEnabledLike(cc, c->enabledSelf());
      void* to = type->FromComponent(cc);
      // Handles copied here still point at the originals until RemapRefs runs.
      type->CopyFields(type->FromComponent(c.get()), to);
      mapper.Add(c.get(), cc);
      made.emplace_back(type, to);
      if (c.get() == want) result.wanted = cc;
    }
  }
  // Runs once every copy is in the mapper; inside the loop, a handle to a later sibling would find
  // no match and keep pointing at the original.
  for (auto& [type, obj] : made) type->RemapRefs(obj, mapper);
  result.root = Finish(copies.front(), original->activeSelf(), position, rotation);
  return result;
}

}  // namespace

GameObject* Instantiate(const Template& tmpl, Transform* parent) { return FromTemplate(tmpl, parent, nullptr, nullptr); }

GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return FromTemplate(tmpl, parent, &position, &rotation);
}

GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, Transform* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  return Instantiate(*tmpl, parent);
}

GameObject* Instantiate(const std::shared_ptr<Template>& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  return Instantiate(*tmpl, position, rotation, parent);
}

GameObject* Instantiate(GameObject* original, Transform* parent) { return Clone(original, parent, nullptr, nullptr).root; }

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return Clone(original, parent, &position, &rotation).root;
}

namespace detail {

Component* InstantiateComponent(Component* original, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate: the original is null");
    return nullptr;
  }
  // Null also when the component's own type cannot be copied, even though the rest of its object
  // was.
  return Clone(original->gameObject(), parent, nullptr, nullptr, original).wanted;
}

// Nodes must list a parent before its children, since objects[n.parent] is used at once. Objects
// and components share one slot numbering, which is how stored handles name them.
std::vector<GameObject*> BuildTree(const ObjectTree& tree, Transform* parent, Scene scene) {
  std::vector<Object*> slots(tree.slotCount, nullptr);
  std::vector<GameObject*> objects(tree.nodes.size(), nullptr);
  std::vector<GameObject*> roots;
  World& world = World::Current();
  // A parent takes precedence over the scene, which is then ignored.
  const bool intoScene = !parent && scene.IsValid();

  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const TreeNode& n = tree.nodes[i];
    const bool root = n.parent < 0;
    GameObject* go = GameObject::Create(n.name, root ? parent : objects[n.parent]->transform(), root ? false : n.active);
    if (root) {
      if (intoScene && go->scene() != scene) world.MoveToScene(go, scene);
      roots.push_back(go);
    }
    go->SetLayer(n.layer);
    go->SetTag(n.tag);
    go->transform()->SetLocalPositionAndRotation(n.position, n.rotation);
    go->transform()->SetLocalScale(n.scale);
    objects[i] = go;
    slots[n.slot] = go;
    for (const TreeComponent& c : n.components) {
      Component* made = go->AttachComponent(c.type->CreateComponent(), c.type->callbackMask());
      SetEnabledLike(made, c.enabled);
      slots[c.slot] = made;
    }
  }

  // Built after every slot is filled, so fields can refer forwards as well as backwards.
  SlotMapper mapper(slots);
  for (const TreeNode& n : tree.nodes) {
    for (const TreeComponent& c : n.components) {
      void* obj = c.type->FromComponent(static_cast<Component*>(slots[c.slot]));
      for (const TreeField& f : c.fields) {
        // The field may belong to a base type, so the pointer is adjusted by its depth first.
        // Assign then writes the stored value with its template-local ids, and Remap replaces
        // those; the two cannot be swapped.
        void* owner = c.type->Adjust(obj, f.depth);
        f.field->ops().Assign(owner, f.value);
        if (f.field->mayHoldRefs()) f.field->ops().Remap(owner, mapper);
      }
    }
  }
  return roots;
}

void ActivateRoots(const ObjectTree& tree, const std::vector<GameObject*>& roots) {
  // An Awake may destroy a later root; handles notice.
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  // Counts roots in node order, the order in which BuildTree returned them. For nodes X, a child
  // of X, then Y, the refs 0 and 1 are X and Y. The count advances for inactive or destroyed roots
  // too, which keeps later ones paired with their nodes.
  size_t r = 0;
  for (const TreeNode& n : tree.nodes) {
    if (n.parent >= 0) continue;
    if (r >= refs.size()) break;
    if (GameObject* go = refs[r++].Get(); go && n.active) go->SetActive(true);
  }
}

}  // namespace detail
}  // namespace engine
