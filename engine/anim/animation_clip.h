#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

/// How a clip's time runs past its end.
enum class WrapMode { Once, Loop };

/// A vector key: value at a time in seconds.
struct VectorKey {
  float time = 0;
  Vector3 value;
};

/// A rotation key: value at a time in seconds.
struct RotationKey {
  float time = 0;
  Quaternion value;
};

/// The keyed channels of one bone, found by its path from the animator's object ("Humanoid/Hips").
struct BoneCurve {
  std::string path;
  std::vector<VectorKey> position;
  std::vector<RotationKey> rotation;
  std::vector<VectorKey> scale;
};

/// Which constant argument an animation event passes.
enum class EventArgKind { None, String, Int, Float };

/// A named call made when the playhead passes `time` (seconds into the clip).
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  EventArgKind argKind = EventArgKind::None;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
};

/// Local pose of one bone.
struct BonePose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one;
};

/// Keyframed bone motion shared by every animator that plays it. Stored as
/// content/<folder>/<Name>.clip.json and loaded as resource "<folder>/<Name>":
///   { "type": "AnimationClip", "name": "Walk", "length": 1, "frameRate": 30, "wrapMode": "Loop" | "Once",
///     "rootMotionBone": "Humanoid/Hips",
///     "events": [ { "time": 0.5, "functionName": "Hit", "string" | "int" | "float": argument } ],
///     "curves": [ { "path": "Humanoid/Hips", "position": [[t, x, y, z], ...], "rotation": [[t, x, y, z, w], ...],
///                   "scale": [[t, x, y, z], ...] } ] }
/// Every key is optional; keys are sorted by time; length grows to the last key.
class AnimationClip {
 public:
  std::string name;
  /// Seconds; at least the time of the last key.
  float length = 0;
  float frameRate = 30;
  WrapMode wrapMode = WrapMode::Loop;
  std::vector<BoneCurve> curves;
  /// Sorted by time.
  std::vector<AnimationEvent> events;
  /// Path of the bone whose horizontal travel and turn about up become root motion; empty for none.
  std::string rootMotionBone;

  bool isLooping() const { return wrapMode == WrapMode::Loop; }
  /// Clip time (0..length) of an unbounded play time: repeats when looping, clamps otherwise.
  float WrapTime(float time) const;

  /// Samples position keys at a clip time (linear, held before the first and after the last key).
  static Vector3 SampleVector(const std::vector<VectorKey>& keys, float time, Vector3 fallback);
  /// Samples rotation keys at a clip time (spherical along the short arc).
  static Quaternion SampleRotation(const std::vector<RotationKey>& keys, float time, Quaternion fallback);
  /// Pose of a curve at a clip time; channels without keys take `bind`.
  static BonePose Sample(const BoneCurve& curve, float time, const BonePose& bind);
  /// The curve of a bone path, or null.
  const BoneCurve* FindCurve(const std::string& path) const;

  /// Root travel in the animator's space at an unbounded play time: whole loops add up.
  Vector3 RootPositionAt(float time) const;
  /// Root turn about up, in degrees, at an unbounded play time: whole loops add up.
  float RootYawAt(float time) const;

  /// Reads a clip from JSON text; nothing (and `why` filled) when it is malformed.
  static std::shared_ptr<AnimationClip> FromJsonText(const std::string& text, std::string& why);
  /// Writes the clip as JSON text, one key a line, numbers rounded to 1e-5 so output is stable.
  std::string ToJsonText() const;
};

/// Yaw in degrees (about up) of where a rotation turns forward.
float YawOf(const Quaternion& q);

}  // namespace engine
