/*
 * Finds what lies below a ground point by casting one ray per named layer straight down. Rays
 * start at height 500 and run 1000 units, so they cover heights from 500 to -500.
 */
#include "game/play/ray_cast.h"

#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"

namespace game {

using namespace engine;

namespace {

constexpr float kTop = 500.0f;
constexpr float kLength = 1000.0f;

bool Down(float x, float z, const char* layer, RaycastHit& hit) {
  int index = LayerMask::NameToLayer(layer);
  // An unknown layer name gives a negative index, which must not reach the bit shift below.
  if (index < 0) return false;
  return Physics::Raycast(Vector3(x, kTop, z), Vector3::down, hit, kLength, 1 << index);
}

GameObject* ObjectOf(const RaycastHit& hit) {
  if (hit.collider) return hit.collider->gameObject();
  return hit.transform ? hit.transform->gameObject() : nullptr;
}

}  // namespace

float RayCast::GetHeight(float x, float z) const {
  float best = kNoGround;
  for (const char* layer : {"ice", "terrain", kBuildingLayer, "Default", "Plane"}) {
    RaycastHit hit;
    if (Down(x, z, layer, hit) && hit.point.y > best) best = hit.point.y;
  }
  return best;
}

// A building hit replaces a terrain hit whatever their heights. Ice wins over both, but only when
// the centre and twelve ring points 30 degrees apart all hit it.
GameObject* RayCast::WhatIsUnder(float x, float z, float diameter) const {
  GameObject* under = nullptr;
  RaycastHit hit;
  if (Down(x, z, "terrain", hit)) under = ObjectOf(hit);
  if (Down(x, z, kBuildingLayer, hit)) under = ObjectOf(hit);
  RaycastHit centre;
  if (!Down(x, z, "ice", centre)) return under;
  for (int i = 0; i < 12; ++i) {
    float a = static_cast<float>(i) * 30.0f * 3.14159265358979f / 180.0f;
    RaycastHit ring;
    if (!Down(x + std::sin(a) * diameter, z + std::cos(a) * diameter, "ice", ring)) return under;
  }
  return ObjectOf(centre);
}

}  // namespace game
