// Writes the procedural humanoid clips for the skeleton of a humanoid model, as <out>/<Name>.clip.json
// (walking, turning, an attack per weapon, hit reactions, eight deaths, revive, eat, getting up, the
// climbing moves), and
// the controller that plays them, <out>/Humanoid.controller.json.
//
//   clip_gen <Humanoid.gltf> <out folder>
//
// Poses are built as turns in model space (x right, y up, the character facing +z): a bone's turn
// applies after its parent's, so "bend the knee about x" means the same whatever the thigh does.
// The output depends only on the model, so rerunning gives the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/render/gltf_model.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kKeysPerSecond = 30;

Quaternion Rx(float deg) { return Quaternion::AngleAxis(deg, Vector3::right); }
Quaternion Ry(float deg) { return Quaternion::AngleAxis(deg, Vector3::up); }
Quaternion Rz(float deg) { return Quaternion::AngleAxis(deg, Vector3::forward); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
/// 0 at a, 1 midway, 0 at b.
float Bump(float t, float a, float b) { return std::sin(kPi * Clamp01((t - a) / (b - a))); }

/// Value along (time, value) points, eased between them.
float Track(const std::vector<std::pair<float, float>>& points, float t) {
  if (t <= points.front().first) return points.front().second;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& [t0, v0] = points[i];
    const auto& [t1, v1] = points[i + 1];
    if (t <= t1) return v0 + (v1 - v0) * Smooth((t - t0) / (t1 - t0));
  }
  return points.back().second;
}

/// A pose at one time: turns per bone (model space, after the parent's) and the hips' offset.
struct Pose {
  std::map<std::string, Quaternion> turn;
  Vector3 hipsOffset;
};

struct ClipDef {
  std::string name;
  float length;
  WrapMode wrap;
  bool rootMotion;
  std::function<Pose(float)> pose;
  std::vector<AnimationEvent> events;
};

/// Arms from the bind T-pose down beside the body, then swung about x.
void Arms(Pose& p, float lower, float leftSwing, float rightSwing, float elbow) {
  p.turn["LeftUpperArm"] = Rx(leftSwing) * Rz(lower);
  p.turn["RightUpperArm"] = Rx(rightSwing) * Rz(-lower);
  p.turn["LeftLowerArm"] = Rx(-elbow);
  p.turn["RightLowerArm"] = Rx(-elbow);
}

Pose Idle(float t) {
  const float breath = std::sin(2 * kPi * t / 2.0f);
  Pose p;
  p.hipsOffset = {0, -0.005f * (1 - std::cos(2 * kPi * t / 2.0f)), 0};
  p.turn["Spine"] = Rx(1.0f * breath);
  p.turn["Chest"] = Rx(-1.5f * breath);
  p.turn["Head"] = Rx(1.0f * std::sin(2 * kPi * t / 2.0f + 1.0f));
  Arms(p, 72 + 2 * breath, 2 * breath, 2 * breath, 10);
  return p;
}

// Strides: the left leg swings forward while sin(phase) > 0; arms swing against the legs.
Pose Stride(float phase, float legs, float knee, float arms, float lower, float elbow, float lean, float bob) {
  const float s = std::sin(phase), c = std::cos(phase);
  Pose p;
  p.hipsOffset = {0, -bob * (0.5f - 0.5f * std::cos(2 * phase)), 0};
  p.turn["LeftUpperLeg"] = Rx(-legs * s);
  p.turn["RightUpperLeg"] = Rx(legs * s);
  p.turn["LeftLowerLeg"] = Rx(5 + knee * std::max(0.0f, c));
  p.turn["RightLowerLeg"] = Rx(5 + knee * std::max(0.0f, -c));
  p.turn["LeftFoot"] = Rx(-10 * s);
  p.turn["RightFoot"] = Rx(10 * s);
  p.turn["Spine"] = Ry(-6 * s) * Rx(lean);
  p.turn["Chest"] = Rx(lean * 0.5f);
  Arms(p, lower, arms * s, -arms * s, elbow);
  return p;
}

// Attacks play on the upper-body weapon layer: only the spine and what hangs from it matter.
Pose AttackSteelArms(float t) {
  Pose p;
  Arms(p, 72, 0, 0, 10);
  const float swing = Track({{0, -10}, {0.35f, -170}, {0.5f, -90}, {0.65f, -20}, {1.0f, -10}}, t);
  p.turn["RightUpperArm"] = Rx(swing) * Rz(-72);
  p.turn["RightLowerArm"] = Rx(-Track({{0, 10}, {0.35f, 40}, {0.5f, 5}, {1.0f, 10}}, t));
  p.turn["Chest"] = Ry(Track({{0, 0}, {0.35f, -20}, {0.5f, 0}, {0.65f, 15}, {1.0f, 0}}, t));
  p.turn["Spine"] = Rx(Track({{0, 0}, {0.35f, -5}, {0.55f, 10}, {1.0f, 0}}, t));
  return p;
}

// Two punches: right jab, then a left cross.
Pose AttackHand(float t) {
  const float right = Track({{0, 0}, {0.15f, 1}, {0.3f, 0}}, t);
  const float left = Track({{0.3f, 0}, {0.5f, 1}, {0.7f, 0}}, t);
  const float guard = Bump(t, 0, 0.9f);
  Pose p;
  Arms(p, 72, 0, 0, 10);
  p.turn["RightUpperArm"] = Rx(-(40 * guard + 50 * right)) * Rz(-(72 + 8 * guard + 10 * right));
  p.turn["RightLowerArm"] = Rx(-(10 + 100 * guard) * (1 - right));
  p.turn["LeftUpperArm"] = Rx(-(40 * guard + 50 * left)) * Rz(72 + 8 * guard + 10 * left);
  p.turn["LeftLowerArm"] = Rx(-(10 + 100 * guard) * (1 - left));
  p.turn["Chest"] = Ry(-20 * right + 20 * left);
  return p;
}

// Both arms raised forward to aim; each shot kicks them up and the chest back.
Pose AttackFireArms(float t) {
  const float aim = Track({{0, 0}, {0.2f, 1}, {0.8f, 1}, {1.0f, 0}}, t);
  const float kick = Track({{0.3f, 0}, {0.35f, 1}, {0.55f, 0}}, t);
  Pose p;
  Arms(p, 72 + 18 * aim, -80 * aim - 15 * kick, -85 * aim - 15 * kick, 10 + 10 * aim);
  p.turn["Chest"] = Rx(-8 * kick) * Ry(-15 * aim);
  p.turn["Head"] = Rx(5 * aim);
  return p;
}

// One arm straight forward, a sharp kick up at the shot.
Pose AttackPistol(float t) {
  const float aim = Track({{0, 0}, {0.2f, 1}, {0.8f, 1}, {1.0f, 0}}, t);
  const float kick = Track({{0.35f, 0}, {0.4f, 1}, {0.6f, 0}}, t);
  Pose p;
  Arms(p, 72, 0, 0, 10);
  p.turn["RightUpperArm"] = Rx(-85 * aim - 25 * kick) * Rz(-(72 + 18 * aim));
  p.turn["RightLowerArm"] = Rx(-10 * (1 - aim) - 15 * kick);
  p.turn["Chest"] = Ry(-10 * aim) * Rx(-4 * kick);
  return p;
}

// The staff arm lifted high, then thrust forward at the cast.
Pose AttackStaff(float t) {
  const float lift = Track({{0, 0}, {0.4f, 1}, {0.6f, 0.6f}, {1.0f, 0}}, t);
  const float thrust = Bump(t, 0.45f, 0.85f);
  Pose p;
  Arms(p, 72, 0, 0, 10);
  p.turn["RightUpperArm"] = Rx(Track({{0, -10}, {0.4f, -165}, {0.65f, -85}, {1.0f, -10}}, t)) * Rz(-80);
  p.turn["RightLowerArm"] = Rx(-20 * lift);
  p.turn["LeftUpperArm"] = Rx(-50 * thrust) * Rz(72 - 20 * thrust);
  p.turn["Spine"] = Rx(-8 * lift + 12 * thrust);
  p.turn["Head"] = Rx(-10 * lift);
  return p;
}

// Bow held out in the left hand; the right hand draws back past the shoulder and looses.
Pose AttackBow(float t) {
  const float raise = Track({{0, 0}, {0.2f, 1}, {0.85f, 1}, {1.0f, 0}}, t);
  const float draw = Track({{0.15f, 0}, {0.55f, 1}, {0.6f, 0.2f}, {0.85f, 0}}, t);
  Pose p;
  Arms(p, 72, 0, 0, 10);
  p.turn["LeftUpperArm"] = Rx(-85 * raise) * Rz(72 + 18 * raise);
  p.turn["LeftLowerArm"] = Rx(-10 * (1 - raise));
  p.turn["RightUpperArm"] = Ry(70 * draw) * Rx(-85 * raise) * Rz(-(72 + 18 * raise));
  p.turn["RightLowerArm"] = Ry(160 * draw) * Rx(-10 * (1 - raise));
  p.turn["Chest"] = Ry(-25 * raise);
  return p;
}

// Knocked back from the front.
Pose GetHitFront(float t) {
  const float recoil = Track({{0, 0}, {0.12f, 1}, {0.6f, 0}}, t);
  Pose p;
  p.hipsOffset = {0, 0, -0.04f * recoil};
  p.turn["Spine"] = Rx(-10 * recoil);
  p.turn["Chest"] = Rx(-12 * recoil);
  p.turn["Head"] = Rx(-15 * recoil);
  Arms(p, 72 - 25 * recoil, -20 * recoil, -20 * recoil, 10 + 30 * recoil);
  return p;
}

// Struck on the side: the torso twists and bends away, the head snaps round.
Pose GetHitSide(float t) {
  const float recoil = Track({{0, 0}, {0.1f, 1}, {0.6f, 0}}, t);
  Pose p;
  p.hipsOffset = {0.05f * recoil, -0.02f * recoil, 0};
  p.turn["Spine"] = Rz(-12 * recoil) * Ry(20 * recoil);
  p.turn["Chest"] = Ry(15 * recoil);
  p.turn["Head"] = Ry(30 * recoil) * Rz(-10 * recoil);
  Arms(p, 72 - 30 * recoil, -10 * recoil, -30 * recoil, 10 + 40 * recoil);
  return p;
}

// Lying height of the hips on the ground.
constexpr float kLieHeight = 0.15f;

// A fall to the ground: `lie` turns the hips to lying, `slide` moves them along the ground, `knees`
// folds the legs on the way, `spin` turns the body about up; limbs flail as it goes.
Pose Death(float t, float speed, const std::function<Quaternion(float)>& lie, Vector3 slide, float knees, float spin) {
  const float u = t * speed;
  const float fall = Track({{0, 0}, {0.25f, 0.1f}, {1.2f, 1}}, u);
  Pose p;
  p.hipsOffset = Vector3(slide.x * fall, -(1 - kLieHeight) * fall, slide.z * fall);
  p.turn["Hips"] = lie(fall * fall) * Ry(spin * fall);
  p.turn["LeftUpperLeg"] = Rx(-knees * Bump(u, 0, 1.1f));
  p.turn["RightUpperLeg"] = Rx(-knees * Bump(u, 0, 1.1f));
  p.turn["LeftLowerLeg"] = Rx(50 * Bump(u, 0, 0.9f) + 1.5f * knees * Bump(u, 0, 1.1f));
  p.turn["RightLowerLeg"] = Rx(40 * Bump(u, 0.05f, 1.0f) + 1.5f * knees * Bump(u, 0, 1.1f));
  p.turn["Chest"] = Rx(-15 * Bump(u, 0.6f, 1.4f));
  p.turn["Head"] = Rx(20 * Bump(u, 0.8f, 1.5f));
  Arms(p, 72 - 40 * fall, -30 * fall, -30 * fall, 20 * (1 - fall) + 5);
  return p;
}

Pose DeathBack(float t) { return Death(t, 1, [](float f) { return Rx(-90 * f); }, {0, 0, -0.35f}, 0, 0); }
Pose DeathFront(float t) { return Death(t, 1, [](float f) { return Rx(90 * f); }, {0, 0, 0.35f}, 0, 0); }
Pose DeathLeft(float t) { return Death(t, 1.1f, [](float f) { return Rz(90 * f); }, {-0.35f, 0, 0}, 0, 0); }
Pose DeathRight(float t) { return Death(t, 1.1f, [](float f) { return Rz(-90 * f); }, {0.35f, 0, 0}, 0, 0); }
// Down on the knees first, then onto the face.
Pose DeathKnees(float t) {
  Pose p = Death(t, 0.8f, [](float f) { return Rx(90 * f); }, {0, 0, 0.45f}, 80, 0);
  p.turn["Spine"] = Rx(25 * Bump(t, 0.2f, 1.6f));
  return p;
}
// Turns half round while falling onto the back.
Pose DeathSpin(float t) { return Death(t, 0.9f, [](float f) { return Rx(-90 * f); }, {0.2f, 0, -0.3f}, 0, 180); }
// Blown back hard: a quick fall far behind.
Pose DeathThrown(float t) {
  Pose p = Death(t, 1.6f, [](float f) { return Rx(-90 * f); }, {0, 0, -1.1f}, 0, 0);
  Arms(p, 20, -120 * Bump(t, 0, 1.0f), -120 * Bump(t, 0, 1.0f), 5);
  return p;
}
// Crumples where it stands: legs give way, then it slumps onto the side.
Pose DeathCrumple(float t) {
  Pose p = Death(t, 0.9f, [](float f) { return Rz(-80 * f) * Rx(-20 * f); }, {0.1f, 0, -0.1f}, 60, 0);
  p.turn["Head"] = Rx(35 * Smooth(t / 1.5f));
  return p;
}

// Brought back to life: floats up from lying on the back, arms spread, to standing.
Pose Revive(float t) {
  const float rise = Track({{0, 0}, {0.3f, 0.05f}, {1.3f, 1}, {1.5f, 1}}, t);
  const float spread = Bump(t, 0.1f, 1.5f);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * (1 - rise), -0.35f * (1 - rise)};
  p.turn["Hips"] = Rx(-90 * (1 - Smooth(t / 1.2f)));
  p.turn["Chest"] = Rx(-15 * spread);
  p.turn["Head"] = Rx(-20 * spread);
  Arms(p, 72 - 60 * spread, 0, 0, 5);
  return p;
}

// Eats: the right hand comes up to the mouth twice and the head bends to it.
Pose Eat(float t) {
  const float lift = Track({{0, 0}, {0.4f, 1}, {1.6f, 1}, {2.0f, 0}}, t);
  const float chew = lift * std::abs(std::sin(2 * kPi * t / 0.8f));
  Pose p;
  Arms(p, 72, 0, 0, 10);
  p.turn["RightUpperArm"] = Ry(-25 * lift) * Rx(-45 * lift) * Rz(-(72 + 10 * lift));
  p.turn["RightLowerArm"] = Ry(-30 * lift) * Rx(-(10 + 135 * lift));
  p.turn["Neck"] = Rx(10 * lift);
  p.turn["Head"] = Rx(15 * lift + 5 * chew);
  return p;
}

Pose GetUpBack(float t) {
  const float rise = Track({{0, 0}, {0.5f, 0.05f}, {1.6f, 1}, {2.0f, 1}}, t);
  const float tuck = Bump(t, 0.2f, 1.8f);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * (1 - rise), -0.35f * (1 - rise)};
  p.turn["Hips"] = Rx(-90 * (1 - Smooth(t / 1.4f)));
  p.turn["Spine"] = Rx(40 * tuck);
  p.turn["Chest"] = Rx(15 * tuck);
  p.turn["LeftUpperLeg"] = Rx(-70 * tuck);
  p.turn["RightUpperLeg"] = Rx(-60 * tuck);
  p.turn["LeftLowerLeg"] = Rx(110 * tuck);
  p.turn["RightLowerLeg"] = Rx(100 * tuck);
  Arms(p, 32 + 40 * rise, -30 * (1 - rise) - 40 * tuck, -30 * (1 - rise) - 40 * tuck, 5 + 30 * tuck);
  return p;
}

Pose GetUpFront(float t) {
  const float rise = Track({{0, 0}, {0.5f, 0.05f}, {1.6f, 1}, {2.0f, 1}}, t);
  const float push = Bump(t, 0.0f, 1.2f);
  const float tuck = Bump(t, 0.4f, 1.9f);
  Pose p;
  p.hipsOffset = {0, -(1 - kLieHeight) * (1 - rise), 0.35f * (1 - rise)};
  p.turn["Hips"] = Rx(90 * (1 - Smooth(t / 1.5f)));
  p.turn["Spine"] = Rx(-20 * push + 25 * tuck);
  p.turn["LeftUpperLeg"] = Rx(-80 * tuck);
  p.turn["RightUpperLeg"] = Rx(-50 * tuck);
  p.turn["LeftLowerLeg"] = Rx(100 * tuck);
  p.turn["RightLowerLeg"] = Rx(90 * tuck);
  Arms(p, 72 - 50 * push, -80 * push, -80 * push, 10 + 60 * push);
  return p;
}

// Climbing moves carry no root motion: the climbing controller matches the root onto the ledge.
// A knee comes up onto the step and the body rises over it.
Pose StepUp(float t) {
  const float lift = Bump(t, 0.05f, 0.75f);
  const float rise = Track({{0, 0}, {0.3f, 0.2f}, {0.8f, 1}, {1.0f, 1}}, t);
  Pose p;
  p.turn["RightUpperLeg"] = Rx(-70 * lift);
  p.turn["RightLowerLeg"] = Rx(80 * lift);
  p.turn["LeftUpperLeg"] = Rx(15 * Bump(t, 0.4f, 0.9f));
  p.turn["Spine"] = Rx(12 * Bump(t, 0.1f, 0.9f));
  Arms(p, 72 - 10 * lift, -20 * lift, 20 * lift, 15);
  p.hipsOffset = {0, -0.05f * (1 - rise) * lift, 0};
  return p;
}

// Both hands on the wall, the legs tucked and swung over it.
Pose Vault(float t) {
  const float reach = Track({{0, 0}, {0.25f, 1}, {0.7f, 1}, {1.0f, 0}}, t);
  const float tuck = Bump(t, 0.2f, 0.85f);
  Pose p;
  p.turn["Spine"] = Rx(30 * reach);
  p.turn["Chest"] = Rx(10 * reach);
  p.turn["LeftUpperLeg"] = Ry(-20 * tuck) * Rx(-80 * tuck);
  p.turn["RightUpperLeg"] = Ry(-20 * tuck) * Rx(-75 * tuck);
  p.turn["LeftLowerLeg"] = Rx(100 * tuck);
  p.turn["RightLowerLeg"] = Rx(95 * tuck);
  Arms(p, 72 - 20 * reach, -60 * reach, -60 * reach, 10);
  return p;
}

// Arms overhead pull the body up, then push down on the ledge while a knee comes over it.
Pose ClimbUp(float t) {
  const float high = Track({{0, 1}, {0.6f, 1}, {1.1f, 0.2f}, {1.5f, 0}}, t);
  const float knee = Bump(t, 0.5f, 1.4f);
  Pose p;
  p.turn["Spine"] = Rx(25 * Bump(t, 0.4f, 1.4f));
  p.turn["LeftUpperLeg"] = Rx(-90 * knee);
  p.turn["LeftLowerLeg"] = Rx(110 * knee);
  p.turn["RightUpperLeg"] = Rx(-30 * Bump(t, 0.8f, 1.5f));
  p.turn["RightLowerLeg"] = Rx(40 * Bump(t, 0.8f, 1.5f));
  Arms(p, 72 - 60 * high, -160 * high, -160 * high, 10 + 40 * Bump(t, 0.5f, 1.3f));
  return p;
}

// From standing, a jump to hang from the ledge by both hands, legs hanging.
Pose StandToFreeHang(float t) {
  const float up = Track({{0, 0}, {0.35f, 1}, {1.0f, 1}}, t);
  const float swing = std::sin(2 * kPi * t) * Clamp01((t - 0.35f) / 0.3f);
  Pose p;
  p.turn["LeftUpperLeg"] = Rx(-20 * Bump(t, 0.1f, 0.5f) + 6 * swing);
  p.turn["RightUpperLeg"] = Rx(-20 * Bump(t, 0.1f, 0.5f) + 6 * swing);
  p.turn["LeftLowerLeg"] = Rx(25 * Bump(t, 0.1f, 0.6f));
  p.turn["RightLowerLeg"] = Rx(25 * Bump(t, 0.1f, 0.6f));
  p.turn["Head"] = Rx(-15 * up);
  Arms(p, 72 - 72 * up, -170 * up, -170 * up, 5);
  return p;
}

// Stepping round on the spot; the hips' turn becomes root motion.
Pose Turn(float t, float degreesPerSecond) {
  Pose p = Stride(2 * kPi * t, 12, 25, 8, 72, 12, 2, 0.015f);
  p.turn["Hips"] = Ry(degreesPerSecond * t);
  return p;
}

std::vector<ClipDef> Clips() {
  return {
      {"Idle", 2.0f, WrapMode::Loop, false, Idle, {}},
      {"Walk", 1.0f, WrapMode::Loop, true,
       [](float t) {
         Pose p = Stride(2 * kPi * t / 1.0f, 25, 35, 20, 72, 15, 3, 0.025f);
         p.hipsOffset.z = 1.4f * t;
         return p;
       },
       {}},
      {"Run", 0.7f, WrapMode::Loop, true,
       [](float t) {
         Pose p = Stride(2 * kPi * t / 0.7f, 45, 75, 40, 80, 70, 12, 0.05f);
         p.hipsOffset.z = 3.5f * t;
         return p;
       },
       {}},
      {"TurnLeft", 1.0f, WrapMode::Loop, true, [](float t) { return Turn(t, -90); }, {}},
      {"TurnRight", 1.0f, WrapMode::Loop, true, [](float t) { return Turn(t, 90); }, {}},
      {"AttackHand", 0.9f, WrapMode::Once, false, AttackHand, {}},
      {"AttackSteelArms", 1.0f, WrapMode::Once, false, AttackSteelArms, {}},
      {"AttackFireArms", 1.0f, WrapMode::Once, false, AttackFireArms, {}},
      {"AttackPistol", 1.0f, WrapMode::Once, false, AttackPistol, {}},
      {"AttackStaff", 1.0f, WrapMode::Once, false, AttackStaff, {}},
      {"AttackBow", 1.2f, WrapMode::Once, false, AttackBow, {}},
      {"GetHitFront", 0.6f, WrapMode::Once, false, GetHitFront, {}},
      {"GetHitSide", 0.6f, WrapMode::Once, false, GetHitSide, {}},
      {"DeathBack", 1.5f, WrapMode::Once, false, DeathBack, {}},
      {"DeathFront", 1.5f, WrapMode::Once, false, DeathFront, {}},
      {"DeathLeft", 1.4f, WrapMode::Once, false, DeathLeft, {}},
      {"DeathRight", 1.4f, WrapMode::Once, false, DeathRight, {}},
      {"DeathKnees", 1.9f, WrapMode::Once, false, DeathKnees, {}},
      {"DeathSpin", 1.7f, WrapMode::Once, false, DeathSpin, {}},
      {"DeathThrown", 1.0f, WrapMode::Once, false, DeathThrown, {}},
      {"DeathCrumple", 1.7f, WrapMode::Once, false, DeathCrumple, {}},
      {"Revive", 1.5f, WrapMode::Once, false, Revive, {}},
      {"Eat", 2.0f, WrapMode::Once, false, Eat, {}},
      {"GetUpBack", 2.0f, WrapMode::Once, false, GetUpBack, {}},
      {"GetUpFront", 2.0f, WrapMode::Once, false, GetUpFront, {}},
      {"StepUp", 1.0f, WrapMode::Once, false, StepUp, {}},
      {"Vault", 1.0f, WrapMode::Once, false, Vault, {}},
      {"ClimbUp", 1.5f, WrapMode::Once, false, ClimbUp, {}},
      {"StandToFreeHang", 1.0f, WrapMode::Once, false, StandToFreeHang, {}},
  };
}

struct Skeleton {
  std::vector<ModelNode> nodes;
  std::vector<std::string> paths;  // from the animator's object: "Humanoid/Hips/Spine"
  std::vector<Quaternion> bindWorld;
  std::vector<int> bones;  // skin joints, parents first
};

Skeleton ReadSkeleton(const ModelData& model) {
  Skeleton s;
  s.nodes = model.nodes;
  s.paths.resize(s.nodes.size());
  s.bindWorld.resize(s.nodes.size());
  // glTF lists parents before children in this model, but do not rely on it. The loader refuses
  // parent cycles, so each walk up ends at a top node or one already resolved.
  std::vector<bool> resolved(s.nodes.size(), false);
  std::vector<int> pending;
  for (size_t start = 0; start < s.nodes.size(); ++start) {
    for (int i = static_cast<int>(start); i >= 0 && !resolved[i]; i = s.nodes[i].parent) pending.push_back(i);
    for (; !pending.empty(); pending.pop_back()) {
      const int i = pending.back();
      const int parent = s.nodes[i].parent;
      s.paths[i] = parent < 0 ? s.nodes[i].name : s.paths[parent] + "/" + s.nodes[i].name;
      s.bindWorld[i] = parent < 0 ? s.nodes[i].localRotation : s.bindWorld[parent] * s.nodes[i].localRotation;
      resolved[i] = true;
    }
  }
  std::vector<int> joints = model.skinJoints;
  std::stable_sort(joints.begin(), joints.end(), [&](int a, int b) {
    return std::count(s.paths[a].begin(), s.paths[a].end(), '/') < std::count(s.paths[b].begin(), s.paths[b].end(), '/');
  });
  s.bones = joints;
  return s;
}

AnimationClip Build(const Skeleton& s, const ClipDef& def) {
  AnimationClip clip;
  clip.name = def.name;
  clip.length = def.length;
  clip.frameRate = kKeysPerSecond;
  clip.wrapMode = def.wrap;
  clip.events = def.events;
  int hips = -1;
  for (int b : s.bones)
    if (s.nodes[b].name == "Hips") hips = b;
  if (def.rootMotion && hips >= 0) clip.rootMotionBone = s.paths[hips];

  const int frames = static_cast<int>(std::lround(def.length * kKeysPerSecond));
  std::map<int, BoneCurve> curves;
  for (int f = 0; f <= frames; ++f) {
    const float t = def.length * static_cast<float>(f) / static_cast<float>(frames);
    const Pose pose = def.pose(t);
    // Total model-space turn per bone: its own after its parent's.
    std::map<int, Quaternion> total;
    for (int b : s.bones) {
      const int parent = s.nodes[b].parent;
      auto pt = total.find(parent);
      const Quaternion parentTurn = pt != total.end() ? pt->second : Quaternion::identity;
      auto own = pose.turn.find(s.nodes[b].name);
      total[b] = (own != pose.turn.end() ? own->second : Quaternion::identity) * parentTurn;
    }
    for (int b : s.bones) {
      const int parent = s.nodes[b].parent;
      const Quaternion parentWorld = parent >= 0 ? (total.count(parent) ? total[parent] : Quaternion::identity) * s.bindWorld[parent]
                                                 : Quaternion::identity;
      const Quaternion world = total[b] * s.bindWorld[b];
      const Quaternion local = (Quaternion::Inverse(parentWorld) * world).normalized();
      BoneCurve& c = curves[b];
      c.path = s.paths[b];
      c.rotation.push_back({t, local});
      if (b == hips) c.position.push_back({t, s.nodes[b].localPosition + pose.hipsOffset});
    }
  }
  // A bone that never leaves its bind pose needs no curve.
  for (int b : s.bones) {
    BoneCurve& c = curves[b];
    bool moves = !c.position.empty();
    for (const RotationKey& k : c.rotation)
      if (Quaternion::Angle(k.value, s.nodes[b].localRotation) > 1e-3f) moves = true;
    if (!moves) continue;
    // A channel that holds still keeps one key.
    auto still = [](const auto& keys, auto same) {
      return std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return same(k.value, keys.front().value); });
    };
    if (still(c.rotation, [](Quaternion a, Quaternion b) { return Quaternion::Angle(a, b) < 1e-3f; })) c.rotation.resize(1);
    if (!c.position.empty() && still(c.position, [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-6f; }))
      c.position.resize(1);
    clip.curves.push_back(std::move(c));
  }
  return clip;
}

// The controller ------------------------------------------------------------

using OJson = nlohmann::ordered_json;

// Action numbers the driver sends in "TriggerNumber".
constexpr int kTriggerNone = 0, kTriggerAttack = 4, kTriggerGetHit = 12, kTriggerIdle = 18, kTriggerDeath = 20,
              kTriggerRevive = 21, kTriggerInstantSwitch = 25, kTriggerEat = 120;

OJson Condition(const char* parameter, const char* mode, int threshold) {
  return {{"parameter", parameter}, {"mode", mode}, {"threshold", threshold}};
}
OJson Fired(int triggerNumber) {
  return OJson::array({OJson{{"parameter", "Trigger"}, {"mode", "If"}}, Condition("TriggerNumber", "Equals", triggerNumber)});
}
OJson FromAny(const std::string& to, double duration, OJson conditions, bool toSelf = false) {
  OJson t = {{"from", "AnyState"}, {"to", to}, {"duration", duration}};
  if (toSelf) t["canTransitionToSelf"] = true;
  t["conditions"] = std::move(conditions);
  return t;
}
OJson AtEnd(const std::string& from, const std::string& to, double exitTime, double duration) {
  return {{"from", from}, {"to", to}, {"hasExitTime", true}, {"exitTime", exitTime}, {"duration", duration}};
}
OJson ClipState(const std::string& name, const std::string& clip, const char* tag) {
  return {{"name", name}, {"tag", tag}, {"clip", "Animations/" + clip}};
}

/// The humanoid's controller, as the NPC animation driver drives it: "Trigger" fires the action
/// "TriggerNumber" picks, "Action" its variant; "Weapon" picks the attack on the upper-body layer;
/// "Forward" and "Turn" blend the walk.
OJson Controller() {
  OJson base = {{"name", "Base Layer"}, {"weight", 1}, {"blending", "Override"}, {"defaultState", "Locomotion"}};
  OJson states = OJson::array();
  OJson children = OJson::array();
  const struct {
    const char* clip;
    float turn, forward;
  } walk[] = {{"Idle", 0, 0}, {"Walk", 0, 1}, {"Run", 0, 6}, {"TurnLeft", -1, 0}, {"TurnRight", 1, 0}};
  for (const auto& c : walk)
    children.push_back({{"clip", std::string("Animations/") + c.clip}, {"position", {c.turn, c.forward}}});
  states.push_back({{"name", "Locomotion"},
                    {"tag", "Move"},
                    {"blendTree", {{"type", "2D"}, {"parameterX", "Turn"}, {"parameterY", "Forward"}, {"children", children}}}});
  const char* hits[] = {"GetHitFront", "GetHitSide"};
  for (int a = 1; a <= 2; ++a) states.push_back(ClipState("GetHit" + std::to_string(a), hits[a - 1], "Hit"));
  // "Dead" is death 0, also played directly for an NPC restored dead.
  const char* deaths[] = {"DeathBack", "DeathFront", "DeathLeft", "DeathRight", "DeathKnees", "DeathSpin", "DeathThrown", "DeathCrumple"};
  for (int a = 0; a < 8; ++a) states.push_back(ClipState(a == 0 ? "Dead" : "Death" + std::to_string(a), deaths[a], "Dead"));
  states.push_back(ClipState("Revive", "Revive", "GetUp"));
  states.push_back(ClipState("Eat", "Eat", "Eat"));
  states.push_back(ClipState("GetUpBack", "GetUpBack", "GetUp"));
  states.push_back(ClipState("GetUpFront", "GetUpFront", "GetUp"));
  // The climbing controller cross-fades into these; their state events open its matching windows and
  // end the climb. The hang waits for the controller to chain it into the climb-up.
  const char* climbs[] = {"StepUp", "Vault", "ClimbUp", "StandToFreeHang"};
  for (const char* c : climbs) {
    OJson state = ClipState(c, c, "Climb");
    state["behaviours"] = OJson::array({std::string("SMB_Event.") + c});
    states.push_back(state);
  }
  base["states"] = states;

  OJson moves = OJson::array();
  moves.push_back(FromAny("Locomotion", 0.2, Fired(kTriggerNone)));
  moves.push_back(FromAny("Locomotion", 0.2, Fired(kTriggerIdle)));
  for (int a = 1; a <= 2; ++a) {
    OJson c = Fired(kTriggerGetHit);
    c.push_back(Condition("Action", "Equals", a));
    moves.push_back(FromAny("GetHit" + std::to_string(a), 0.05, c, true));
  }
  for (int a = 0; a < 8; ++a) {
    OJson c = Fired(kTriggerDeath);
    c.push_back(Condition("Action", "Equals", a));
    moves.push_back(FromAny(a == 0 ? "Dead" : "Death" + std::to_string(a), 0.15, c));
  }
  moves.push_back(FromAny("Revive", 0.2, Fired(kTriggerRevive)));
  moves.push_back(FromAny("Eat", 0.2, Fired(kTriggerEat)));
  for (const char* s : {"GetHit1", "GetHit2"}) moves.push_back(AtEnd(s, "Locomotion", 0.85, 0.15));
  for (const char* s : {"Revive", "Eat", "GetUpBack", "GetUpFront"}) moves.push_back(AtEnd(s, "Locomotion", 0.9, 0.25));
  for (const char* s : {"StepUp", "Vault", "ClimbUp"}) moves.push_back(AtEnd(s, "Locomotion", 0.9, 0.2));
  base["transitions"] = moves;

  // Attacks move only the upper body, so an NPC can strike while its legs walk. Cuts are instant: a
  // state without a clip shows the layer below, and a blend would pass through the bind pose.
  OJson weapon = {{"name", "Weapon"}, {"weight", 1}, {"blending", "Override"}, {"mask", {"Humanoid/Hips/Spine"}},
                  {"defaultState", "Empty"}};
  // Weapon index to attack; fire arms and magic staffs share index 3.
  const struct {
    int index;
    const char* clip;
  } attacks[] = {{0, "AttackHand"}, {3, "AttackFireArms"}, {4, "AttackPistol"}, {5, "AttackSteelArms"}, {6, "AttackBow"}};
  OJson wstates = OJson::array({OJson{{"name", "Empty"}}});
  for (const auto& a : attacks) wstates.push_back(ClipState(a.clip, a.clip, "Attack"));
  wstates.push_back(ClipState("AttackStaff", "AttackStaff", "Attack"));
  weapon["states"] = wstates;
  OJson wmoves = OJson::array();
  for (const auto& a : attacks) {
    OJson c = Fired(kTriggerAttack);
    c.push_back(Condition("Weapon", "Equals", a.index));
    wmoves.push_back(FromAny(a.clip, 0, c, true));
  }
  // A weapon change drops the swing at once (and takes the trigger even when nothing plays).
  wmoves.push_back(FromAny("Empty", 0, Fired(kTriggerInstantSwitch), true));
  wmoves.push_back(FromAny("Empty", 0, OJson::array({Condition("TriggerNumber", "Equals", kTriggerDeath)})));
  for (const auto& a : attacks) wmoves.push_back(AtEnd(a.clip, "Empty", 1, 0));
  wmoves.push_back(AtEnd("AttackStaff", "Empty", 1, 0));
  weapon["transitions"] = wmoves;

  OJson params = OJson::array();
  const struct {
    const char* name;
    const char* type;
  } ps[] = {{"Trigger", "Trigger"}, {"TriggerNumber", "Int"}, {"Action", "Int"}, {"Forward", "Float"},
            {"Turn", "Float"},      {"Weapon", "Int"},        {"ClimbUp", "Trigger"}};
  for (const auto& p : ps) {
    OJson j = {{"name", p.name}, {"type", p.type}};
    if (std::string(p.type) != "Trigger") j["default"] = 0;
    params.push_back(j);
  }
  return {{"type", "AnimatorController"}, {"name", "Humanoid"}, {"parameters", params}, {"layers", {base, weapon}}};
}

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clip_gen <Humanoid.gltf> <out folder>\n");
    return 2;
  }
  std::optional<ModelData> model = LoadGltfModel(argv[1]);
  if (!model) return 1;
  const Skeleton skeleton = ReadSkeleton(*model);
  std::filesystem::create_directories(argv[2]);
  const std::filesystem::path folder(argv[2]);
  for (const ClipDef& def : Clips())
    if (!WriteFile(folder / (def.name + ".clip.json"), Build(skeleton, def).ToJsonText())) return 1;
  return WriteFile(folder / "Humanoid.controller.json", Controller().dump(2) + "\n") ? 0 : 1;
}
