#pragma once

#include <string>

#include "engine/content/object_tree.h"
#include "engine/reflect/json_read_context.h"

namespace engine::detail {

/// Deepest nesting of objects a template or scene may have (nested templates included).
inline constexpr int kMaxObjectDepth = 256;
/// Most template files that may be loading inside one another (a template nesting a template ...).
inline constexpr int kMaxNestedTemplates = 64;

/// How paths in references start: at the template's root, or at a scene's root objects.
enum class TreeKind { Template, Scene };

/// Reads object entries (one root object for a template, an array of roots for a scene) into a
/// tree. Structural errors log a line naming `tree.source` and return false; an unknown component
/// type or field is logged once per file and skipped; a badly typed field value is logged and skipped.
/// Objects nested deeper than kMaxObjectDepth are a structural error. A nested template that leads
/// back to a template still being read (`path`, or one reading it) fails every template of that loop.
bool ReadObjectTree(const Json& entries, TreeKind kind, ObjectTree& tree, const std::string& path = {});

}  // namespace engine::detail
