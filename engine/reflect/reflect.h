#pragma once

// Type registry, field access, content-callable methods and JSON text of records.
#include "engine/reflect/asset_ref.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/type_registry.h"
