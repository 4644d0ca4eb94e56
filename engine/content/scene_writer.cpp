/*
 * Turns live objects into a JSON scene document in two passes over the same tree. The first
 * numbers the objects and components, the second writes them, so a reference can point forward to
 * something not yet written. Component fields are written through their type's reflection data,
 * which leaves handles as none; the handles are then collected from the live value and put into
 * the matching slots one by one. That works only while both walks meet the reference fields in the
 * same order.
 */
#include "engine/content/scene_writer.h"

#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"

namespace engine {
namespace {

// Packs both halves of an id into one map key: index 5 with generation 2 gives 0x0000000500000002.
// The cast comes before the shift so the index reaches the upper 32 bits.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Lists the handles of a value in field order, leaving them as they are.
class HandleList final : public RefMapper {
 public:
  mutable std::vector<ObjectId> ids;
  Object* Find(ObjectId, bool& mapped) const override {
    mapped = false;
    return nullptr;
  }
  bool MapId(ObjectId id, ObjectId& out) const override {
    ids.push_back(id);
    out = id;
    return true;
  }
};

class Writer {
 public:
  explicit Writer(std::string name) : name_(std::move(name)) {}

  Json Run(const std::vector<GameObject*>& roots) {
    for (GameObject* go : roots)
      if (go) Number(go);
    Json doc = Json::object();
    doc["name"] = name_;
    Json objects = Json::array();
    for (GameObject* go : roots)
      if (go) objects.push_back(WriteObject(go));
    doc["objects"] = std::move(objects);
    return doc;
  }

 private:
  // Gives ids to an object, its components and its children, so references can be written in any order.
  void Number(GameObject* go) {
    // Numbers run depth first: a root with one extra component and one child takes 1, the
    // component 2, the child 3. The tree must not change before WriteObject has run, since its
    // ids_.at lookups throw for anything not numbered here.
    const int id = next_++;
    ids_[Key(go->id())] = id;
    ids_[Key(go->transform()->id())] = id;  // a reference to the transform names its object
    for (const auto& c : go->components())
      if (c.get() != go->transform()) ids_[Key(c->id())] = next_++;
    for (Transform* child : go->transform()->children()) Number(child->gameObject());
  }

  Json WriteObject(GameObject* go) {
    Json e = Json::object();
    e["name"] = go->name();
    e["id"] = ids_.at(Key(go->id()));
    e["layer"] = go->layer();
    e["tag"] = go->tag();
    e["active"] = go->activeSelf();
    const Transform* t = go->transform();
    Json& pose = e["transform"];
    pose = Json::object();
    detail::WriteValue(t->localPosition(), pose["position"]);
    detail::WriteValue(t->localRotation(), pose["rotation"]);
    detail::WriteValue(t->localScale(), pose["scale"]);
    Json components = Json::array();
    for (const auto& c : go->components()) {
      // The transform is already stored as the pose above and shares its object's number.
      if (c.get() == go->transform()) continue;
      const TypeInfo* type = TypeRegistry::FindFor(c.get());
      if (!type || !type->canCreate()) {
        Log::Warning("{}: cannot write a component of unregistered type {} (on {}); left out", name_,
                     ReadableTypeName(typeid(*c)), go->name());
        continue;
      }
      components.push_back(WriteComponent(c.get(), *type));
    }
    e["components"] = std::move(components);
    Json children = Json::array();
    for (Transform* child : go->transform()->children()) children.push_back(WriteObject(child->gameObject()));
    e["children"] = std::move(children);
    return e;
  }

  Json WriteComponent(Component* c, const TypeInfo& type) {
    Json e = Json::object();
    e["type"] = type.name();
    e["id"] = ids_.at(Key(c->id()));
    e["enabled"] = c->enabledSelf();
    void* obj = type.FromComponent(c);
    Json& fields = e["fields"];
    type.WriteJson(obj, fields);
    // Stored text writes handles as none; put each one back from the live value, in field order.
    type.ForEachField(obj, [&](const FieldInfo& f, void* owner) {
      if (!f.stored() || !f.mayHoldRefs()) return;
      HandleList handles;
      f.ops().Remap(owner, handles);
      size_t next = 0;
      const bool placed = Place(f.kind(), f.elementKind(), f.recordType(), fields[f.name()], handles.ids, next);
      // Leftover handles mean that the slots and the collected list do not line up, which counts
      // as a failure just like running out.
      if (!placed || next != handles.ids.size())
        Log::Error("{}: {}/{}.{}: cannot tell where its references go; written as none", name_, c->gameObject()->name(),
                   type.name(), f.name());
    });
    return e;
  }

  // Fills the reference slots of a written value from `ids` (in field order); false when the shape
  // hides where they are (a list of lists) or there are fewer handles than slots.
  bool Place(FieldKind kind, FieldKind element, const TypeInfo* record, Json& j, const std::vector<ObjectId>& ids,
             size_t& next) {
    // The position in ids is shared through the whole recursion: a list of two component
    // references with handles [A, B] takes A, then B, and ends with next at 2, equal to the handle
    // count.
    switch (kind) {
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef:
        if (next >= ids.size()) return false;
        j = Reference(ids[next++]);
        return true;
      case FieldKind::List:
      case FieldKind::Dictionary:
        // Only one element kind is known here, so what an inner list holds could not be passed
        // down.
        if (element == FieldKind::List || element == FieldKind::Dictionary) return false;
        for (auto& e : j)
          if (!Place(element, FieldKind::None, record, e, ids, next)) return false;
        return true;
      case FieldKind::Record:
        return record && PlaceInRecord(*record, j, ids, next);
      default:
        return true;
    }
  }

  bool PlaceInRecord(const TypeInfo& type, Json& j, const std::vector<ObjectId>& ids, size_t& next) {
    // Base fields take their handles before the type's own, so the collected handles have to come
    // in that order too.
    if (type.base() && !PlaceInRecord(*type.base(), j, ids, next)) return false;
    for (const FieldInfo& f : type.fields()) {
      if (!f.stored() || !f.mayHoldRefs()) continue;
      if (!Place(f.kind(), f.elementKind(), f.recordType(), j[f.name()], ids, next)) return false;
    }
    return true;
  }

  Json Reference(ObjectId id) {
    // Index 0 is the empty handle and becomes JSON null without a warning.
    if (id.index == 0) return nullptr;
    if (auto it = ids_.find(Key(id)); it != ids_.end()) return Json{{"ref", it->second}};
    if (Object* target = detail::ResolveObject(id))
      Log::Warning("{}: a reference to {} leaves the written objects; written as none", name_, target->name());
    return nullptr;
  }

  std::string name_;
  std::unordered_map<uint64_t, int> ids_;
  int next_ = 1;
};

}  // namespace

// Each call uses a new Writer, so numbering restarts at 1 and ids have meaning only inside their
// own document.
Json SceneWriter::Write(const std::string& name, const std::vector<GameObject*>& roots) { return Writer(name).Run(roots); }

Json SceneWriter::Write(Scene scene) { return Write(scene.name(), scene.GetRootGameObjects()); }

std::string SceneWriter::WriteText(Scene scene) { return Write(scene).dump(2); }

}  // namespace engine
