#pragma once

// Shared set-up of the humanoid tests: the shipped content with its layer names, every type the game's
// content names, and small readers of a built skeleton.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "game/boot/game_types.h"

namespace ragdoll_test {

inline const std::string kContent = SANDBOX_CONTENT_DIR;
inline const char* const kRagdoll = "Templates/HumanoidRagdoll";
inline const char* const kCharacter = "Templates/HumanoidCharacter";

/// Content root, layer names and registered types, as the game has them at launch.
inline void PrepareContent() {
  engine::Content::SetRoot(kContent);
  engine::PhysicsSettings::Load(kContent + "/Settings/Physics.json");
  game::RegisterGameTypes();
}

/// A template of the shipped content, instantiated in the current world; fails the test when it is missing.
inline engine::GameObject* Spawn(const std::string& path, engine::Transform* parent = nullptr) {
  auto tmpl = engine::Resources::Load<engine::Template>(path);
  EXPECT_NE(tmpl, nullptr) << path;
  return tmpl ? engine::Instantiate(tmpl, parent) : nullptr;
}

/// Every transform under `root` (itself first), depth first.
inline std::vector<engine::Transform*> DepthFirst(engine::Transform* root) {
  std::vector<engine::Transform*> out;
  root->VisitDepthFirst([&](engine::Transform* t) { out.push_back(t); }, false);
  return out;
}

/// Every log line as text, for failure messages.
inline std::string Lines(const engine::LogCapture& cap) {
  std::string out;
  for (const engine::LogEntry& e : cap.Entries()) out += e.message + "\n";
  return out;
}

}  // namespace ragdoll_test
