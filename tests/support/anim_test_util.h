#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace engine::test {

/// A looping or once clip moving one bone's local position through (time, value) keys.
inline std::shared_ptr<AnimationClip> PositionClip(const std::string& name, const std::string& path,
                                                   std::vector<VectorKey> keys, WrapMode wrap = WrapMode::Loop) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->wrapMode = wrap;
  clip->length = keys.empty() ? 0 : keys.back().time;
  clip->curves.push_back({path, std::move(keys), {}, {}});
  return clip;
}

/// A clip holding one bone at a position.
inline std::shared_ptr<AnimationClip> HoldClip(const std::string& name, const std::string& path, Vector3 at, float length = 1) {
  return PositionClip(name, path, {{0, at}, {length, at}});
}

/// A controller read from JSON whose clips are named from `clips` (by resource path).
inline std::shared_ptr<AnimatorController> Controller(const std::string& json,
                                                      const std::map<std::string, std::shared_ptr<AnimationClip>>& clips) {
  std::string why;
  auto ctrl = AnimatorController::FromJsonText(
      json, [&](const std::string& p) { return clips.count(p) ? clips.at(p) : nullptr; }, why);
  EXPECT_TRUE(ctrl) << why;
  return ctrl;
}

/// An object "Rig" with one child "Bone", and an Animator on the rig.
struct Rig {
  GameObject* root = GameObject::Create("Rig");
  Transform* bone = GameObject::Create("Bone", root->transform())->transform();
  Animator* animator = root->AddComponent<Animator>();
};

}  // namespace engine::test
