#pragma once

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

/// Turns a world-space bar or panel to face along the line from the camera to it, upright to the camera.
void TurnToCamera(engine::Transform* object, const engine::Camera* camera);

/// Panels and bars turn to the camera on one frame in this many, on the frame after each multiple.
inline constexpr int kTurnToCameraFrames = 15;

}  // namespace game
