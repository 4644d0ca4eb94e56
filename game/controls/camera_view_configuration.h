#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/controls/component_base_configuration.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class CameraViewController;

/// An avatar's named camera modes (first person, third person, ...). Writing `activeMode` picks a
/// mode and hands a copy of it to the camera controller below.
class CameraViewConfiguration : public ComponentBaseConfiguration {
 public:
  /// One camera mode.
  struct CameraConfiguration {
    /// Where the view frame's up axis comes from.
    enum class UpAxisSource { GlobalUp = 0, NegativeConstantForce = 1, AvatarUp = 2, NegativePhysicsGravity = 3, OriginUp = 4 };
    /// Where the view frame's forward axis comes from.
    enum class ForwardAxisSource {
      GlobalForward = 0,
      TrackParentDelta = 1,
      AvatarForward = 2,
      AvatarParentForward = 3,
      OriginForward = 4
    };
    /// How the view returns after a pause in view input.
    enum class AutofollowMode { None = 0, AvatarVelocity = 1, ZeroRotation = 2 };

    /// Takes part in SelectInCycle.
    bool IsInSelectionCycle = false;
    /// Pivot: the view turns about its position.
    engine::Ref<engine::Transform> Origin;
    UpAxisSource OriginUpSource = UpAxisSource::GlobalUp;
    ForwardAxisSource OriginForwardSource = ForwardAxisSource::GlobalForward;
    /// Per-frame blend of the view frame towards its target.
    float OriginSlerp = 1;
    /// Camera distance behind the pivot.
    float Distance = 0;
    /// Reach of the look ray.
    float FocusDistance = 50;
    /// Per-frame blend when the camera moves outward (inward is immediate).
    float DistanceLerp = 0;
    AutofollowMode Autofollow = AutofollowMode::None;
    float AutofollowLerp = 0;
    /// Seconds without view input before the return starts.
    float AutofollowTimeout = 3;
    /// Yaw limits, degrees; (-180, 180) or wider is unlimited.
    engine::Vector2 XLimit{-180, 180};
    /// Pitch limits, degrees.
    engine::Vector2 YLimit{-70, 70};
    /// Target field of view, degrees.
    float FOV = 0;
    float FOVLerp = 0;

    static void Reflect(engine::TypeBuilder<CameraConfiguration>& t);
  };

  using Entry = ConfigurationBase<CameraConfiguration>;

  std::vector<Entry> Configurations;
  /// The camera controller below this object, found at each mode selection.
  engine::Ref<CameraViewController> camController;
  /// Index into Configurations used by SelectInCycle and ReturnToCycle.
  int cycleActiveMode = 0;

  std::string activeMode() const override { return ActiveMode; }
  /// Selects the named mode, else keeps a valid ActiveMode, else takes the first; then hands the
  /// mode to the camera controller. Without a controller, or without modes, nothing changes.
  void SetActiveMode(const std::string& value) override;

  /// The first mode with the key, or null.
  CameraConfiguration* Find(const std::string& key);
  const CameraConfiguration* Find(const std::string& key) const;
  CameraConfiguration* operator[](const std::string& key) { return Find(key); }
  const CameraConfiguration* operator[](const std::string& key) const { return Find(key); }

  /// From a mode in the cycle, steps to the next (or previous) mode in the cycle and selects it.
  void SelectInCycle(bool scrollForward);
  /// Selects the cycle's current mode again when it is in the cycle.
  void ReturnToCycle();

  static void Reflect(engine::TypeBuilder<CameraViewConfiguration>& t);

 private:
  bool InCycle(int index) const;
};

}  // namespace game
