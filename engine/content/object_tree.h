#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_info.h"

namespace engine {

/// A field value read from content, stored ready to copy into a new component.
struct TreeField {
  const FieldInfo* field = nullptr;
  int depth = 0;  // base steps from the component's type to the field's owner
  std::any value;
};

/// A component entry: its type, its local slot (for references) and its field values.
struct TreeComponent {
  const TypeInfo* type = nullptr;
  int slot = -1;
  bool enabled = true;
  std::vector<TreeField> fields;
};

/// An object entry; parents come before their children.
struct TreeNode {
  std::string name = "GameObject";
  int parent = -1;
  int slot = -1;
  int layer = 0;
  std::string tag = "Untagged";
  bool active = true;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one;
  std::vector<TreeComponent> components;
};

/// Objects read from a template or scene file. References between them are template-local ids
/// (see detail::LocalId) of slots: one slot per object and per component.
struct ObjectTree {
  std::string source;  // file it was read from, for messages
  std::vector<TreeNode> nodes;
  int slotCount = 0;
};

}  // namespace engine
