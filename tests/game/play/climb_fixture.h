#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "game/boot/game_state.h"
#include "game/boot/game_types.h"
#include "game/npc/npc_brevant_inputs.h"
#include "game/play/comp_character_controller.h"
#include "game/play/comp_smb_event_currator.h"

namespace game::Tarnwick::test {

/// Flat ground, blocks to climb placed in code, and a climber with the humanoid's controller and the
/// climbing settings the NPC templates carry (for a body 1.78 tall), facing +z at the origin.
struct ClimbWorld : ::testing::Test {
  engine::World world;
  engine::GameObject* climber = nullptr;
  Comp_CharacterController* climb = nullptr;
  NPCBrevantInputs* in = nullptr;
  engine::Animator* anim = nullptr;
  engine::CapsuleCollider* capsule = nullptr;
  /// State events the curator sent, in order.
  std::vector<std::string> events;
  /// Every raise of Comp_CharacterController::isClimbing.
  std::vector<bool> raised;

  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    game::ResetGameState();
    engine::Content::SetRoot(SANDBOX_CONTENT_DIR);
    ASSERT_TRUE(engine::PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json"));
    game::RegisterGameTypes();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Comp_CharacterController::isClimbing.AddListener([this](bool on) {
      raised.push_back(on);
      // Let go of the stick once a move starts, so the climber does not probe again on the top.
      if (on && in) in->MoveInput({});
    });
  }

  void TearDown() override { game::ResetGameState(); }

  engine::GameObject* Box(const char* name, engine::Vector3 centre, engine::Vector3 size,
                          engine::Quaternion rotation = engine::Quaternion::identity) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetPositionAndRotation(centre, rotation);
    go->AddComponent<engine::BoxCollider>(engine::Vector3::zero, size);
    return go;
  }

  /// A 4 m wide block whose top front edge runs `front` ahead of the climber at `height`, turned `yaw`
  /// degrees about up and its top raised away from the climber by `slope` degrees.
  engine::GameObject* Block(float front, float height, float depth, float yaw = 0, float slope = 0) {
    const engine::Quaternion r = engine::Quaternion::Euler(-slope, yaw, 0);
    const float thick = std::max(height, 0.2f);
    const engine::Vector3 edge(0, height, front);
    return Box("Block", edge - r * engine::Vector3(0, thick / 2, -depth / 2), {4, thick, depth}, r);
  }

  void MakeClimber(bool withCurator = true) {
    climber = engine::GameObject::Create("Climber");
    climber->SetLayer(engine::LayerMask::NameToLayer("RagdollDummy"));
    anim = climber->AddComponent<engine::Animator>();
    anim->SetRuntimeAnimatorController(engine::Resources::Load<engine::AnimatorController>("Animations/Humanoid"));
    ASSERT_NE(anim->runtimeAnimatorController(), nullptr);
    if (withCurator)
      climber->AddComponent<Comp_SMBEventCurrator>()->m_event.AddListener([this](std::string e) { events.push_back(e); });
    capsule = climber->AddComponent<engine::CapsuleCollider>(engine::Vector3(0, 0.89f, 0), 0.35f, 1.88f);
    capsule->SetIsTrigger(true);
    in = climber->AddComponent<NPCBrevantInputs>();
    climb = climber->AddComponent<Comp_CharacterController>();
    Comp_CharacterController& c = *climb;
    c._wallAngleMax = 45;
    c._groundAngleMax = 30;
    c._layerMaskClimb = 1;
    c._overpassHeight = 2.2f;
    c._hangHeight = 2.0f;
    c._climbUpHeight = 1.2f;
    c._vaultHeight = 0.6f;
    c._stepHeight = 0.25f;
    c._endOffset = {0, 0, 0.4f};
    c._hangOffset = {0, -1.95f, -0.3f};
    c._climbOriginDown = {0, 3.0f, 0.7f};
    c._standToFreeHandSetting = {"StandToFreeHang", 0, 0, 0.1f};
    c._climbUpSetting = {"ClimbUp", 0, 0, 0.1f};
    c._vaultSetting = {"Vault", 0, 0, 0.1f};
    c._stepUpSetting = {"StepUp", 0, 0, 0.1f};
    Frames(1);
    engine::Physics::SyncTransforms();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kDt);
  }

  /// Frames until the climb ends or `seconds` pass; the seconds it took.
  float RunClimb(float seconds) {
    float t = 0;
    while (t < seconds) {
      Frames(1);
      t += kDt;
      if (!climb->_climbing) break;
    }
    return t;
  }

  bool InState(const char* name) const {
    return anim->GetCurrentAnimatorStateInfo(0).IsName(name) ||
           (anim->IsInTransition(0) && anim->GetNextAnimatorStateInfo(0).IsName(name));
  }
};

}  // namespace game::Tarnwick::test
