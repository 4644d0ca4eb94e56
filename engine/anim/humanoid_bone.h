#pragma once

#include <string_view>

namespace engine {

/// Humanoid bones an animator maps by name under its object.
enum class HumanoidBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  LastBone,
};

/// Name a bone carries in a humanoid model ("LeftUpperArm").
std::string_view HumanBoneName(HumanoidBone bone);

/// Body part a target match moves to its target.
enum class AvatarTarget { Root, Body, LeftFoot, RightFoot, LeftHand, RightHand };

}  // namespace engine
