#pragma once

#include "engine/reflect/json_read_context.h"

namespace engine::detail {

/// A float as JSON with the fewest digits that read back to the same float.
Json FloatToJson(float value);

}  // namespace engine::detail
