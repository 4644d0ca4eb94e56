#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Camera;
class Collider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::Tarnwick {

/// A mouse-driven orbit camera around a follow point, with zoom and pull-in in front of obstructions.
class Comp_CameraController : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> _camera;
  engine::Ref<engine::Transform> _followTransform;
  /// Added to the follow point's world x and y.
  engine::Vector2 _framing;
  /// Distance change per unit of scroll.
  float _zoomSpeed = 10;
  float _defaultDistance = 5;
  float _minDistance = 0;
  float _maxDistance = 10;
  bool _invertX = false;
  bool _invertY = false;
  /// Smoothing rate of the rotation and position.
  float _rotationSharpness = 25;
  /// Pitch, degrees.
  float _defaultVerticalAngle = 20;
  float _minVerticalAngle = -90;
  float _maxVerticalAngle = 90;
  /// Radius of the obstruction cast.
  float _checkRadius = 0.2f;
  int _obstructionLayers = engine::kAllLayers;
  /// Never block the camera; the camera's own object and children are added at the first frame.
  std::vector<engine::Ref<engine::Collider>> _ignoreColliders;

  engine::Vector3 _planarDirection;
  float _targetDistance = 0;
  float _targetVerticalAngle = 0;
  engine::Vector3 _targetPosition;
  engine::Quaternion _targetRotation;
  engine::Vector3 _newPosition;
  engine::Quaternion _newRotation;

  engine::Vector3 CameraPlanarDirection() const { return _planarDirection; }

  void Start() override;
  void Update() override;
  /// Keeps the defaults inside their limits after a settings change.
  void OnValidate();

  static void Reflect(engine::TypeBuilder<Comp_CameraController>& t);

 private:
  bool Ignored(const engine::Collider* c) const;
  engine::Quaternion Orbit() const;
};

}  // namespace game::Tarnwick
