#pragma once

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;

/// A fresh world with built-in physics settings for every test.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { PhysicsSettings::ResetToDefaults(); }
  ~PhysicsTest() override { PhysicsSettings::ResetToDefaults(); }

  /// Runs `n` frames of one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(world.time().fixedDeltaTime);
  }

  /// A static box of the given size with its centre at `pos`.
  GameObject* StaticBox(Vector3 pos, Vector3 size, int layer = 0, const char* name = "static") {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>(Vector3::zero, size);
    return go;
  }

  /// A dynamic box of the given size and mass.
  Rigidbody* DynamicBox(Vector3 pos, Vector3 size, float mass = 1, int layer = 0, const char* name = "box") {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>(Vector3::zero, size);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }

  World world;
};

/// Counts contact and trigger callbacks and remembers the last partner.
struct ContactLog : Behaviour {
  int enters = 0, stays = 0, exits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  Collider* lastOther = nullptr;
  std::vector<ContactPoint> lastContacts;
  Vector3 lastImpulse;
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    lastOther = c.collider();
    lastContacts = c.contacts();
    lastImpulse = c.impulse();
  }
  void OnCollisionStay(const Collision&) override { ++stays; }
  void OnCollisionExit(const Collision& c) override {
    ++exits;
    lastOther = c.collider();
  }
  void OnTriggerEnter(Collider* other) override {
    ++triggerEnters;
    lastOther = other;
  }
  void OnTriggerStay(Collider*) override { ++triggerStays; }
  void OnTriggerExit(Collider*) override { ++triggerExits; }
};

}  // namespace physics_test
