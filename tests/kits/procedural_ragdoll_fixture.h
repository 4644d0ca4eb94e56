#pragma once

// Puppets for the kit's tests: a three-bone arm built in code and the generated humanoid, each with
// a plain animated skeleton and a dummy of bodies and joints, over a ground box on "Default".

#include <string>

#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/core/core.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registry.h"

namespace puppet_test {

using namespace engine;

enum class Body { Chain, Humanoid };

inline const char* BodyName(Body b) { return b == Body::Chain ? "Chain" : "Humanoid"; }

/// One puppet in a world of its own.
struct Puppet {
  World world;
  GameObject* character = nullptr;
  ProceduralRagdoll* kit = nullptr;
  Transform* animated = nullptr;  // root bone of the animated skeleton
  Transform* dummy = nullptr;     // the dummy's root object
  /// The bone whose position stands for the hand.
  std::string hand;

  explicit Puppet(Body body, Vector3 groundTop = Vector3::zero) {
    PhysicsSettings::ResetToDefaults();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    PhysicsSettings::Load(std::string(SANDBOX_CONTENT_DIR) + "/Settings/Physics.json");
    RegisterPhysicsTypes();
    RegisterProceduralRagdollTypes();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(groundTop - Vector3(0, 0.5f, 0));
    ground->AddComponent<BoxCollider>(Vector3::zero, Vector3(30, 1, 30));

    character = GameObject::Create(BodyName(body));
    character->SetActive(false);  // the kit sets up when it wakes, once its fields are in
    character->transform()->SetPosition(Vector3(0, groundTop.y, 0));
    if (body == Body::Chain) BuildChain();
    else BuildHumanoid();
    kit = character->AddComponent<ProceduralRagdoll>();
    kit->animatedRoot = animated;
    kit->dummyRoot = dummy;
    character->SetActive(true);
  }
  ~Puppet() { PhysicsSettings::ResetToDefaults(); }

  /// Runs frames of one fixed step each for `seconds`.
  void Run(float seconds) {
    const float dt = Time::fixedDeltaTime();
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) world.RunFrame(dt);
  }

  Transform* DummyBone(const std::string& name) const { return Find(dummy, name); }
  Transform* AnimatedBone(const std::string& name) const { return animated->name() == name ? animated : Find(animated, name); }
  Rigidbody* Limb(const std::string& name) const { return DummyBone(name)->gameObject()->GetComponent<Rigidbody>(); }

  static Transform* Find(Transform* root, const std::string& name) {
    Transform* out = nullptr;
    root->VisitDepthFirst([&](Transform* t) {
      if (!out && t->name() == name) out = t;
    });
    return out;
  }

 private:
  // A horizontal arm of three bones 0.4 m apart, one metre up.
  void BuildChain() {
    hand = "C";
    const char* names[] = {"A", "B", "C"};
    GameObject* animRoot = GameObject::Create("Animated");
    animRoot->transform()->SetParent(character->transform(), false);
    GameObject* dummyRoot = GameObject::Create("Dummy");
    dummyRoot->transform()->SetParent(character->transform(), false);
    Transform* animParent = animRoot->transform();
    Transform* dummyParent = dummyRoot->transform();
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
      const Vector3 local = i == 0 ? Vector3(0, 1, 0) : Vector3(0.4f, 0, 0);
      GameObject* a = GameObject::Create(names[i]);
      a->transform()->SetParent(animParent, false);
      a->transform()->SetLocalPosition(local);
      GameObject* d = GameObject::Create(names[i]);
      d->transform()->SetParent(dummyParent, false);
      d->transform()->SetLocalPosition(local);
      if (i == 0) d->AddComponent<BoxCollider>(Vector3::zero, Vector3(0.2f, 0.2f, 0.2f));
      else d->AddComponent<BoxCollider>(Vector3(0.2f, 0, 0), Vector3(0.4f, 0.1f, 0.1f));
      Rigidbody* rb = d->AddComponent<Rigidbody>();
      rb->SetMass(i == 0 ? 2.0f : 1.0f);
      if (previous) {
        auto* joint = d->AddComponent<CharacterJoint>();
        joint->SetConnectedBody(previous);
      }
      previous = rb;
      animParent = a->transform();
      dummyParent = d->transform();
    }
    animated = animRoot->transform()->GetChild(0);
    dummy = dummyRoot->transform();
  }

  // The generated ragdoll twice: once as the dummy, once stripped of physics as the animated skeleton.
  void BuildHumanoid() {
    hand = "RightHand";
    auto tmpl = Resources::Load<Template>("Templates/HumanoidRagdoll");
    EXPECT_NE(tmpl, nullptr);
    GameObject* animRoot = Instantiate(tmpl, character->transform());
    animRoot->SetName("Animated");
    for (Joint* j : animRoot->GetComponentsInChildren<Joint>(true)) Object::DestroyImmediate(j);
    for (Collider* c : animRoot->GetComponentsInChildren<Collider>(true)) Object::DestroyImmediate(c);
    for (Rigidbody* r : animRoot->GetComponentsInChildren<Rigidbody>(true)) Object::DestroyImmediate(r);
    GameObject* dummyRoot = Instantiate(tmpl, character->transform());
    dummyRoot->SetName("Dummy");
    animated = animRoot->transform()->Find("Hips");
    dummy = dummyRoot->transform();
  }
};

}  // namespace puppet_test
