/*
 * Turns parsed JSON object entries into a flat ObjectTree: nodes with parent indexes, plus the
 * slots that references point to. ReadObjectTree puts the path on a per-thread chain and runs a
 * TreeReader, which walks the entries depth first, creating nodes, components and ids and copying
 * in the trees of nested templates loaded through Resources. Field values wait in a list until the
 * walk ends, because a reference may name an object that comes later in the file. The chain is
 * shared by all reads on the thread, which is how a template that leads back to itself is found.
 */
#include "engine/content/object_tree_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine::detail {
namespace {

// Moves template-local ids of a nested template into the slot range they get in the outer tree.
class ShiftIds final : public RefMapper {
 public:
  explicit ShiftIds(uint32_t by) : by_(by) {}
  // Reports every id as unmapped: no real objects exist at this stage, only slots.
  Object* Find(ObjectId, bool& mapped) const override {
    mapped = false;
    return nullptr;
  }
  bool MapId(ObjectId id, ObjectId& out) const override {
    uint32_t slot;
    // Only template-local ids are mapped. With by_ at 5, a reference to slot 2 becomes one to slot
    // 7.
    if (!IsLocalId(id, slot)) return false;
    out = LocalId(slot + by_);
    return true;
  }

 private:
  uint32_t by_;
};

// Templates being read inside one another on this thread, outermost first. When a nested template
// names one of them, every template from that one inward fails.
struct ReadingChain {
  std::vector<std::string> paths;
  // Index in `paths` of the outermost template known to be in a loop; SIZE_MAX while there is
  // none.
  size_t loopFrom = SIZE_MAX;
};
thread_local ReadingChain tReading;

// Keeps `path` on the chain while a template reads.
class ChainEntry {
 public:
  // An empty path adds nothing to the chain, and such an entry never counts as part of a loop.
  explicit ChainEntry(const std::string& path) : active_(!path.empty()) {
    if (active_) tReading.paths.push_back(path);
  }
  ~ChainEntry() {
    if (!active_) return;
    tReading.paths.pop_back();
    // A loop is over once its outermost template has left the chain. With A, B, C on the chain and
    // C nesting B, loopFrom is 1: it holds while C and B fail in turn, then resets when B is
    // popped and the size drops to 1, so A can carry on.
    if (tReading.loopFrom >= tReading.paths.size()) tReading.loopFrom = SIZE_MAX;
  }
  ChainEntry(const ChainEntry&) = delete;
  ChainEntry& operator=(const ChainEntry&) = delete;
  /// Whether this template is part of a loop found further in.
  bool InLoop() const { return active_ && tReading.loopFrom < tReading.paths.size(); }

 private:
  bool active_;
};

// With A, B, C on the chain, `from` 1 and `last` B, this gives "B -> C -> B".
std::string ChainText(size_t from, const std::string& last) {
  std::string out;
  for (size_t i = from; i < tReading.paths.size(); ++i) out += tReading.paths[i] + " -> ";
  return out + last;
}

// Fills one tree from one document. It serves a single Run, since ids, warnings and waiting fields
// collect in members that are never cleared. After a failure the tree keeps whatever was read so
// far, so the caller must discard it.
class TreeReader {
 public:
  TreeReader(TreeKind kind, ObjectTree& tree, const ChainEntry& chain) : kind_(kind), tree_(tree), chain_(chain) {}

  bool Run(const Json& entries) {
    if (kind_ == TreeKind::Template) {
      if (!ReadEntry(entries, -1)) return false;
    } else {
      if (!entries.is_array()) return Fail("\"objects\" must be a list");
      for (const Json& e : entries)
        if (!ReadEntry(e, -1)) return false;
    }
    // By now the ids and names are known and no more nodes are added, so references may point
    // forwards. Queue order matters: when two entries set the same field, the later one wins.
    for (const Pending& p : pending_) ReadFields(p);
    return true;
  }

 private:
  // Holds indexes, not pointers, since the node and component vectors grow while entries are read.
  // `fields` points into the JSON document, which has to stay alive until Run returns.
  struct Pending {
    int node, component;
    const Json* fields;
  };

  bool Fail(const std::string& why) {
    Log::Error("{}: {}", tree_.source, why);
    return false;
  }
  void WarnOnce(const std::string& key, const std::string& why) {
    if (warned_.insert(key).second) Log::Warning("{}: {}", tree_.source, why);
  }

  // Objects and components share one set of ids. A slot of -1 records a skipped component, so its
  // id is still known and references to it are not reported as errors.
  bool ClaimId(const Json& entry, int slot) {
    auto it = entry.find("id");
    if (it == entry.end()) return true;
    if (!it->is_number_integer()) return Fail(fmt::format("an \"id\" must be an integer, got {}", it->type_name()));
    if (!ids_.emplace(it->get<int64_t>(), slot).second) return Fail(fmt::format("id {} is used twice", it->get<int64_t>()));
    return true;
  }

  // Levels from a root (1) down to the node at `index` (-1: none).
  int DepthOf(int index) const {
    int depth = 0;
    for (int i = index; i >= 0; i = tree_.nodes[i].parent) ++depth;
    return depth;
  }
  bool TooDeep() { return Fail(fmt::format("objects are nested deeper than {} levels", kMaxObjectDepth)); }

  bool ReadEntry(const Json& e, int parent) {
    if (!e.is_object()) return Fail(fmt::format("an object entry must be a JSON object, got {}", e.type_name()));
    // A parent at level 255 may still get a child at 256, but a parent at 256 may not. The limit
    // also bounds how deep ReadEntry and ReadBody recurse into each other.
    if (DepthOf(parent) >= kMaxObjectDepth) return TooDeep();
    if (e.contains("template")) return ReadNested(e, parent);
    // Stays local until its header and id are accepted, so a bad entry adds no node.
    TreeNode node;
    node.parent = parent;
    node.slot = tree_.slotCount++;
    if (!ReadHeader(e, node) || !ClaimId(e, node.slot)) return false;
    tree_.nodes.push_back(std::move(node));
    return ReadBody(e, static_cast<int>(tree_.nodes.size()) - 1);
  }

  // Name, layer, tag, active flag and local pose; only keys present change the node.
  bool ReadHeader(const Json& e, TreeNode& node) {
    std::string why;
    // The name is read first so that the messages below can carry it.
    if (auto it = e.find("name"); it != e.end()) {
      if (!it->is_string()) return Fail("an object's \"name\" must be a string");
      node.name = it->get<std::string>();
    }
    if (auto it = e.find("tag"); it != e.end()) {
      if (!it->is_string()) return Fail(fmt::format("{}: \"tag\" must be a string", node.name));
      node.tag = it->get<std::string>();
    }
    if (auto it = e.find("active"); it != e.end()) {
      if (!it->is_boolean()) return Fail(fmt::format("{}: \"active\" must be true or false", node.name));
      node.active = it->get<bool>();
    }
    if (auto it = e.find("layer"); it != e.end()) {
      if (it->is_string()) {
        int layer = LayerMask::NameToLayer(it->get<std::string>());
        if (layer < 0) {
          WarnOnce("layer:" + it->get<std::string>(), fmt::format("unknown layer '{}' (using 0)", it->get<std::string>()));
          layer = 0;
        }
        node.layer = layer;
      } else if (int layer = -1; it->is_number_integer() && JsonTo(*it, layer, why) && layer >= 0 && layer <= 31) {
        node.layer = layer;
      } else {
        return Fail(fmt::format("{}: \"layer\" must be a layer name or a number 0-31", node.name));
      }
    }
    if (auto it = e.find("transform"); it != e.end()) {
      if (!it->is_object()) return Fail(fmt::format("{}: \"transform\" must be an object", node.name));
      JsonReadContext ctx;
      // A missing key counts as success and leaves the value alone, so a nested entry that gives
      // only "position" keeps its template's rotation and scale.
      auto read = [&](const char* key, auto& value) {
        auto v = it->find(key);
        if (v == it->end() || ReadValue(*v, value, ctx)) return true;
        ctx.Within(key);
        return Fail(fmt::format("{}: transform {}", node.name, ctx.Message()));
      };
      if (!read("position", node.position) || !read("rotation", node.rotation) || !read("scale", node.scale)) return false;
    }
    return true;
  }

  // Components and children of the node at `index`.
  bool ReadBody(const Json& e, int index) {
    // The node is looked up by index each time: reading children may reallocate `nodes`, and a
    // reference held across that would dangle.
    if (auto it = e.find("components"); it != e.end()) {
      if (!it->is_array()) return Fail(fmt::format("{}: \"components\" must be a list", tree_.nodes[index].name));
      for (const Json& c : *it)
        if (!ReadComponent(c, index)) return false;
    }
    if (auto it = e.find("children"); it != e.end()) {
      if (!it->is_array()) return Fail(fmt::format("{}: \"children\" must be a list", tree_.nodes[index].name));
      for (const Json& child : *it)
        if (!ReadEntry(child, index)) return false;
    }
    return true;
  }

  bool ReadComponent(const Json& c, int node) {
    // This reference stays valid because reading a component adds no nodes.
    const std::string& owner = tree_.nodes[node].name;
    if (!c.is_object()) return Fail(fmt::format("{}: a component entry must be a JSON object", owner));
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) return Fail(fmt::format("{}: a component entry needs a \"type\" name", owner));
    const std::string& typeName = type->get_ref<const std::string&>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->isComponent() || !info->canCreate()) {
      WarnOnce("type:" + typeName, fmt::format("unknown component type '{}' (skipped)", typeName));
      return ClaimId(c, -1);  // references to it read as none
    }
    TreeComponent comp;
    comp.type = info;
    comp.slot = tree_.slotCount++;
    if (auto it = c.find("enabled"); it != c.end()) {
      if (!it->is_boolean()) return Fail(fmt::format("{}/{}: \"enabled\" must be true or false", owner, typeName));
      comp.enabled = it->get<bool>();
    }
    if (!ClaimId(c, comp.slot)) return false;
    auto& list = tree_.nodes[node].components;
    list.push_back(std::move(comp));
    if (auto it = c.find("fields"); it != c.end()) {
      if (!it->is_object()) return Fail(fmt::format("{}/{}: \"fields\" must be an object", owner, typeName));
      pending_.push_back({node, static_cast<int>(list.size()) - 1, &*it});
    }
    return true;
  }

  // {"template": path, ...}: the other template's objects are copied in, then the entry's own keys
  // rename, move or extend its root.
  bool ReadNested(const Json& e, int parent) {
    const Json& pathJson = e["template"];
    if (!pathJson.is_string()) return Fail("\"template\" must be a resource path");
    std::string path = pathJson.get<std::string>();
    // A leading '@' is not part of the resource path: "@Templates/Bomb" loads "Templates/Bomb".
    if (!path.empty() && path.front() == '@') path.erase(0, 1);
    auto& chain = tReading.paths;
    if (auto seen = std::find(chain.begin(), chain.end(), path); seen != chain.end()) {
      // The minimum keeps the outermost start when loops overlap: with one starting at 2 and
      // another at 0, all templates from 0 inward must fail.
      tReading.loopFrom = std::min(tReading.loopFrom, static_cast<size_t>(seen - chain.begin()));
      return Fail(fmt::format("nested templates lead back to {}: {}", path, ChainText(tReading.loopFrom, path)));
    }
    // A template being read is already on the chain itself, so with 64 in progress a 65th is
    // refused. A reader without a path does not count.
    if (chain.size() >= static_cast<size_t>(kMaxNestedTemplates))
      return Fail(fmt::format("templates nest more than {} files deep: {}", kMaxNestedTemplates, ChainText(0, path)));
    std::shared_ptr<Template> other = Resources::Load<Template>(path);
    // Entries further in have been popped by now, so the chain ends with this template again. The
    // test comes before the null check because a loop must fail this template, while any other
    // failed load only skips the entry.
    if (chain_.InLoop()) return Fail(fmt::format("nested template {} is part of a loop", path));
    if (!other) {
      // The whole entry is left out, with its id, overrides and children; the rest of the file
      // still reads.
      Log::Error("{}: nested template {} did not load (skipped)", tree_.source, path);
      return true;
    }
    const ObjectTree& inner = other->tree();
    // Depth of the deepest copied node below the entry's parent.
    {
      // Parents come before children, so depth[p] is already set when a child needs it. With the
      // entry's parent at level 2, the nested root is at 3 and its child at 4. This runs before
      // anything is copied.
      std::vector<int> depth(inner.nodes.size(), 0);
      const int base = DepthOf(parent);
      for (size_t i = 0; i < inner.nodes.size(); ++i) {
        const int p = inner.nodes[i].parent;
        depth[i] = (p < 0 ? base : depth[p]) + 1;
        if (depth[i] > kMaxObjectDepth) return TooDeep();
      }
    }
    // Say the tree has 2 nodes and 5 slots and the nested one has 3 slots. Its root becomes node 2
    // under the entry's parent, an inner parent 0 becomes 2, slots 0-2 become 5-7, and slotCount
    // ends at 8.
    const int firstNode = static_cast<int>(tree_.nodes.size());
    const int slotBase = tree_.slotCount;
    ShiftIds shift(static_cast<uint32_t>(slotBase));
    for (const TreeNode& n : inner.nodes) {
      // Works on a copy because the loaded template can be cached and shared, and its own slots
      // must stay as they are for the next use.
      TreeNode copy = n;
      copy.parent = n.parent < 0 ? parent : n.parent + firstNode;
      copy.slot += slotBase;
      for (TreeComponent& c : copy.components) {
        c.slot += slotBase;
        // Stored references still carry the nested template's slot numbers. They must move by the
        // same amount as the slots, or they would point at unrelated objects of the outer tree.
        for (TreeField& f : c.fields)
          if (f.field->mayHoldRefs()) f.field->ops().RemapValue(f.value, shift);
      }
      tree_.nodes.push_back(std::move(copy));
    }
    tree_.slotCount += inner.slotCount;

    // The entry's id names the copied root. Ids from inside the nested file are not carried over,
    // so this file reaches the deeper objects by path.
    if (!ReadHeader(e, tree_.nodes[firstNode]) || !ClaimId(e, tree_.nodes[firstNode].slot)) return false;
    if (auto it = e.find("overrides"); it != e.end()) {
      if (!it->is_array()) return Fail("\"overrides\" must be a list");
      // Overrides are matched before ReadBody runs, so they find what the nested template brought,
      // not the components and children this entry adds.
      for (const Json& o : *it)
        if (!ReadOverride(o, firstNode)) return false;
    }
    return ReadBody(e, firstNode);
  }

  // {"path": "Barrel", "type": "Gun", "fields": {...}}: new values for a nested template's component.
  bool ReadOverride(const Json& o, int nestedRoot) {
    if (!o.is_object() || !o.contains("type") || !o["type"].is_string() || !o.contains("fields") || !o["fields"].is_object())
      return Fail("an override needs \"type\" and \"fields\"");
    std::string path;
    if (auto it = o.find("path"); it != o.end()) {
      if (!it->is_string()) return Fail("override: \"path\" must be a string");
      path = it->get<std::string>();
    }
    int node = FindPath(path, nestedRoot);
    if (node < 0) return Fail(fmt::format("override: no object at path '{}'", path));
    const std::string& typeName = o["type"].get_ref<const std::string&>();
    auto& comps = tree_.nodes[node].components;
    for (size_t i = 0; i < comps.size(); ++i) {
      // The first component with exactly this type name takes the values; a base type's name does
      // not match. The index stays right because components are only appended.
      if (comps[i].type->name() == typeName) {
        pending_.push_back({node, static_cast<int>(i), &o["fields"]});
        return true;
      }
    }
    return Fail(fmt::format("override: {} has no {}", tree_.nodes[node].name, typeName));
  }

  // A field that is unknown or fails to read is skipped on its own; a value copied from a nested
  // template then stays in place.
  void ReadFields(const Pending& p) {
    TreeComponent& comp = tree_.nodes[p.node].components[p.component];
    const std::string& owner = tree_.nodes[p.node].name;
    const TypeInfo& type = *comp.type;
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      TypeInfo::FieldRef ref = type.LocateField(it.key());
      if (!ref || !ref.field->stored()) {
        WarnOnce("field:" + type.name() + "." + it.key(), fmt::format("unknown field '{}.{}' (skipped)", type.name(), it.key()));
        continue;
      }
      JsonReadContext ctx;
      ctx.resolveRef = [this](const Json& entry, ObjectId& out, std::string& why) { return ResolveRef(entry, out, why); };
      std::any value;
      if (!ref.field->ops().ReadValue(it.value(), value, ctx)) {
        ctx.Within(it.key());
        Log::Error("{}: {}/{}: {} (skipped)", tree_.source, owner, type.name(), ctx.Message());
        continue;
      }
      // A field that is already there, from a nested template or an earlier entry, gets the new
      // value in place, so the list holds each field once.
      bool replaced = false;
      for (TreeField& f : comp.fields) {
        if (f.field == ref.field) {
          f.value = std::move(value);
          replaced = true;
          break;
        }
      }
      if (!replaced) comp.fields.push_back({ref.field, ref.depth, std::move(value)});
    }
  }

  bool ResolveRef(const Json& entry, ObjectId& out, std::string& why) {
    if (auto it = entry.find("ref"); it != entry.end()) {
      if (!it->is_number_integer()) {
        why = "\"ref\" must be an integer id";
        return false;
      }
      auto id = ids_.find(it->get<int64_t>());
      if (id == ids_.end()) {
        why = fmt::format("no object or component has id {}", it->get<int64_t>());
        return false;
      }
      out = id->second < 0 ? ObjectId{} : LocalId(static_cast<uint32_t>(id->second));
      return true;
    }
    if (auto it = entry.find("path"); it != entry.end() && it->is_string()) {
      // In a template, paths start at the root node wherever the referring component sits; in a
      // scene, -1 lets the first name match a root object.
      int node = FindPath(it->get<std::string>(), kind_ == TreeKind::Template ? 0 : -1);
      if (node < 0) {
        why = fmt::format("no object at path '{}'", it->get<std::string>());
        return false;
      }
      out = LocalId(static_cast<uint32_t>(tree_.nodes[node].slot));
      return true;
    }
    why = "a reference needs {\"ref\": id} or {\"path\": \"a/b\"}";
    return false;
  }

  // Node at a '/'-separated path below `from` ("" is `from` itself); from -1 the first name is a root's.
  int FindPath(std::string_view path, int from) const {
    // "Barrel/Tip" from 0 finds node 0's child Barrel, then Barrel's child Tip. Empty names and
    // "." are skipped, so "./Barrel//Tip" means the same, while ".." is an ordinary name. Among
    // siblings with equal names the first in the tree is taken. An empty path from -1 gives -1,
    // which callers report as not found.
    int at = from;
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view name = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
      if (name.empty() || name == ".") continue;
      int next = -1;
      for (size_t i = 0; i < tree_.nodes.size() && next < 0; ++i)
        if (tree_.nodes[i].parent == at && tree_.nodes[i].name == name) next = static_cast<int>(i);
      if (next < 0) return -1;
      at = next;
    }
    return at;
  }

  TreeKind kind_;
  ObjectTree& tree_;
  const ChainEntry& chain_;
  std::vector<Pending> pending_;
  std::map<int64_t, int> ids_;
  std::set<std::string> warned_;
};

}  // namespace

bool ReadObjectTree(const Json& entries, TreeKind kind, ObjectTree& tree, const std::string& path) {
  ChainEntry chain(path);
  JsonError error;
  // Stays false if reading is cut short by an exception.
  bool ok = false;
  // Every check above is explicit; the catch only keeps a missed one from escaping.
  if (!InterpretJson(entries, tree.source, [&](const Json& doc, std::string&) {
        // Run logs its own errors, so a failed read still returns true here and does not get a
        // second message below.
        ok = TreeReader(kind, tree, chain).Run(doc);
        return true;
      }, error)) {
    Log::Error("{}", error.Message());
    return false;
  }
  // Only ReadNested tests for a loop during the run, so the flag is tested once more before
  // success is reported.
  return ok && !chain.InLoop();
}

}  // namespace engine::detail
