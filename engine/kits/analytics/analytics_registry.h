#pragma once

namespace engine {

/// Registers the analytics kit's enums; safe to repeat.
void RegisterAnalyticsTypes();

}  // namespace engine
