#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/object_tree.h"

namespace engine {

/// A stored object tree read from JSON; make live copies with Instantiate.
///
/// File format, one root object:
///   { "name": "Bomb", "id": 1, "layer": "Ragdoll" | 8, "tag": "Item", "active": true,
///     "transform": { "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) | [x, y, z, w], "scale": [x, y, z] },
///     "components": [ { "type": "Rigidbody", "id": 7, "enabled": true, "fields": { "mass": 2 } } ],
///     "children": [ ...objects..., { "template": "Templates/Fuse", "name": "Fuse", "transform": {...},
///                                    "overrides": [ { "path": "Spark", "type": "Light", "fields": {...} } ] } ] }
/// In fields, an object or component is referenced as {"ref": id} or {"path": "Body/Arm"} (from the
/// root; a path naming an object stands for its component when the field wants one), an asset as
/// "@Templates/Bullet" or {"asset": "Templates/Bullet"}.
class Template {
 public:
  /// Reads a template from text; null (logged, naming `source`) when malformed.
  static std::shared_ptr<Template> Parse(std::string_view text, std::string source, std::string path = {});

  /// Resource path it was loaded from ("" when parsed from text).
  const std::string& path() const { return path_; }
  /// Name of the root object.
  const std::string& name() const { return tree_.nodes.front().name; }
  const ObjectTree& tree() const { return tree_; }

 private:
  std::string path_;
  ObjectTree tree_;
};

namespace detail {
/// Adds the loader of templates to the resource table.
void RegisterTemplateLoader();
}  // namespace detail

}  // namespace engine
