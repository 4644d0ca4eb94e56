/*
 * Returns the process-wide services to their start-up state in one pass, draining worker jobs
 * first and resetting the log last.
 */
#include "engine/process/process_state.h"

#include "engine/app/application.h"
#include "engine/app/cursor.h"
#include "engine/app/screen.h"
#include "engine/content/content.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/wall_clock.h"
#include "engine/input/input_system.h"
#include "engine/kits/vibration/vibration.h"
#include "engine/l10n/localization_settings.h"
#include "engine/prefs/preferences.h"
#include "engine/routine/worker_pool.h"

namespace engine {

void ResetProcessState() {
  // Jobs still running could write into state reset below.
  WorkerPool::Shared().WaitIdle();
  Screen::Reset();
  Application::Reset();
  Cursor::Reset();
  InputSystem::Reset();
  LocalizationSettings::Reset();
  Vibration::Reset();
  Preferences::Close();
  Content::ResetRoot();
  LayerMask::ResetNames();
  Random::Reset();
  WallClock::Reset();
  // The log goes last, so messages from the resets above still pass through the sink and level set
  // before the call.
  Log::SetSink(nullptr);
  Log::SetMinimumLevel(LogLevel::Info);
}

}  // namespace engine
