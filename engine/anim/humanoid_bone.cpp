/*
 * Maps each humanoid bone to its model name through a table indexed by the enum value.
 */
#include "engine/anim/humanoid_bone.h"

namespace engine {

std::string_view HumanBoneName(HumanoidBone bone) {
  // Must follow the order of HumanoidBone: LeftUpperArm is 5 and picks the sixth name.
  static constexpr std::string_view kNames[] = {
      "Hips",         "Spine",         "Chest",        "Neck",         "Head",          "LeftUpperArm",
      "LeftLowerArm", "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",   "LeftUpperLeg",
      "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot",
  };
  const int i = static_cast<int>(bone);
  // LastBone and values outside the enum give an empty view instead of reading past the table.
  return i >= 0 && i < static_cast<int>(HumanoidBone::LastBone) ? kNames[i] : std::string_view();
}

}  // namespace engine
