/*
 * Makes the dependency status enum known to the type registry by name, once per process however
 * often it is asked.
 */
#include "engine/kits/analytics/analytics_registry.h"

#include <mutex>

#include "engine/kits/analytics/analytics_provider.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterAnalyticsTypes() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished, so registration is complete whenever
  // this returns normally.
  std::call_once(once, [] {
    using S = DependencyStatus;
    // The names repeat those of ToString; a new enumerator has to be added in both places to keep
    // them matching.
    TypeRegistry::RegisterEnum<S>("DependencyStatus", {{"Available", S::Available},
                                                       {"UnavailableDisabled", S::UnavailableDisabled},
                                                       {"UnavailableInvalid", S::UnavailableInvalid},
                                                       {"UnavailableMissing", S::UnavailableMissing},
                                                       {"UnavailablePermission", S::UnavailablePermission},
                                                       {"UnavailableUpdating", S::UnavailableUpdating},
                                                       {"UnavailableUpdateRequired", S::UnavailableUpdateRequired},
                                                       {"UnavailableOther", S::UnavailableOther}});
  });
}

}  // namespace engine
