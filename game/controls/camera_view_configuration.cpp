/*
 * Picks a camera mode by key and passes its settings to the camera controller below. SelectInCycle
 * and ReturnToCycle turn the index cycleActiveMode into a key and go through SetActiveMode, which
 * does the actual switch. SetActiveMode leaves that index alone, so a mode chosen directly by name
 * does not lose the place in the cycle.
 */
#include "game/controls/camera_view_configuration.h"

#include "engine/reflect/type_builder.h"
#include "game/controls/camera_view_controller.h"

namespace game {

using namespace engine;

void CameraViewConfiguration::SetActiveMode(const std::string& value) {
  camController = GetComponentInChildren<CameraViewController>(true);
  if (!camController) return;
  if (Configurations.empty()) {
    Log::Warning("{}: no camera modes; mode \"{}\" not applied", name(), value);
    return;
  }
  if (Find(value))
    ActiveMode = value;
  else if (!Find(ActiveMode))
    ActiveMode = Configurations.front().key;
  // Find cannot give null here: the steps above leave ActiveMode naming an existing entry, and an
  // empty list has already returned. The controller gets a copy, so later edits to the entry need
  // another selection to reach it.
  camController->Mode = *Find(ActiveMode);
}

CameraViewConfiguration::CameraConfiguration* CameraViewConfiguration::Find(const std::string& key) {
  // With duplicate keys the first entry wins. The pointer leads into the vector, so adding or
  // removing entries can invalidate it.
  for (Entry& e : Configurations)
    if (e.key == key) return &e.value;
  return nullptr;
}

const CameraViewConfiguration::CameraConfiguration* CameraViewConfiguration::Find(const std::string& key) const {
  return const_cast<CameraViewConfiguration*>(this)->Find(key);
}

bool CameraViewConfiguration::InCycle(int index) const {
  // The range is checked before indexing, so a stored index that is negative or past the end
  // simply counts as outside the cycle.
  return index >= 0 && index < static_cast<int>(Configurations.size()) &&
         Configurations[static_cast<size_t>(index)].value.IsInSelectionCycle;
}

void CameraViewConfiguration::SelectInCycle(bool scrollForward) {
  if (!InCycle(cycleActiveMode)) return;
  const int count = static_cast<int>(Configurations.size());
  // Ends at the latest back on the starting entry, which is in the cycle.
  do {
    // Adding count - 1 steps back without a negative remainder: from 0 with 3 modes, (0 + 2) % 3
    // gives 2.
    cycleActiveMode = scrollForward ? (cycleActiveMode + 1) % count : (cycleActiveMode + count - 1) % count;
  } while (!InCycle(cycleActiveMode));
  SetActiveMode(Configurations[static_cast<size_t>(cycleActiveMode)].key);
}

void CameraViewConfiguration::ReturnToCycle() {
  // Brings back the cycle's mode after another was selected by name, for example one that is not
  // in the cycle.
  if (InCycle(cycleActiveMode)) SetActiveMode(Configurations[static_cast<size_t>(cycleActiveMode)].key);
}

void CameraViewConfiguration::CameraConfiguration::Reflect(TypeBuilder<CameraConfiguration>& t) {
  using C = CameraConfiguration;
  t.Field("IsInSelectionCycle", &C::IsInSelectionCycle)
      .Field("Origin", &C::Origin)
      .Field("OriginUpSource", &C::OriginUpSource)
      .Field("OriginForwardSource", &C::OriginForwardSource)
      .Field("OriginSlerp", &C::OriginSlerp)
      .Field("Distance", &C::Distance)
      .Field("FocusDistance", &C::FocusDistance)
      .Field("DistanceLerp", &C::DistanceLerp)
      .Field("Autofollow", &C::Autofollow)
      .Field("AutofollowLerp", &C::AutofollowLerp)
      .Field("AutofollowTimeout", &C::AutofollowTimeout)
      .Field("XLimit", &C::XLimit)
      .Field("YLimit", &C::YLimit)
      .Field("FOV", &C::FOV)
      .Field("FOVLerp", &C::FOVLerp);
}

void CameraViewConfiguration::Reflect(TypeBuilder<CameraViewConfiguration>& t) {
  using C = CameraViewConfiguration;
  t.Base<ComponentBaseConfiguration>()
      .Field("Configurations", &C::Configurations)
      .Field("cycleActiveMode", &C::cycleActiveMode)
      .Method("SelectInCycle", &C::SelectInCycle)
      .Method("ReturnToCycle", &C::ReturnToCycle);
}

}  // namespace game
