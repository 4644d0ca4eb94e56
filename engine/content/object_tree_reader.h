#pragma once

#include <string>

#include "engine/content/object_tree.h"
#include "engine/reflect/json_read_context.h"

namespace engine::detail {

/// How paths in references start: at the template's root, or at a scene's root objects.
enum class TreeKind { Template, Scene };

/// Reads object entries (one root object for a template, an array of roots for a scene) into a
/// tree. Structural errors log a line naming `tree.source` and return false; an unknown component
/// type or field is logged once per file and skipped; a badly typed field value is logged and skipped.
bool ReadObjectTree(const Json& entries, TreeKind kind, ObjectTree& tree);

}  // namespace engine::detail
