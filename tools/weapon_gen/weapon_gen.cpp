// weapon_gen <content folder>: writes the bodies of the hand-held weapons, the explosives and the guillotine:
//   Models/<Type>.gltf        the item's mesh, built from simple solids, one primitive per material colour
//   Models/GuliotineBlade.gltf the guillotine's falling blade, a mesh of its own so it can move
//   Templates/<Type>.json     the real object: mesh, collider, rigid body on "Draggable", named children
//
// Frames: parts are laid out in engine space (left-handed, y up, +z forward). A held item's origin is where
// the hand grips it and it points along +z (blade tip, muzzle, staff head); a bow's arrow flies along +z.
// Bombs sit on their centre, the guillotine on the middle of its base. The file is glTF, so z is negated
// on the way out and each triangle's corners are written in the opposite order.
//
// The engine's model loader reads skinned meshes only, so every model carries a one-joint skin (the mesh
// node itself) with every vertex fully on that joint.
//
// Every number that reaches a file is rounded to a fixed grid, so the output is the same bytes every run.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "tools/content_text/content_text.h"
#include "tools/content_text/flat_model.h"
#include "tools/content_text/gltf_buffer_writer.h"

namespace {

using glm::dvec2;
using glm::dvec3;
using Json = nlohmann::ordered_json;
using namespace content_tools::flat;

const Paint kSteel{"Steel", {0.72, 0.74, 0.78, 1}, 0.9, 0.35};
const Paint kDark{"DarkMetal", {0.18, 0.19, 0.21, 1}, 0.8, 0.5};
const Paint kWood{"Wood", {0.45, 0.29, 0.15, 1}, 0.0, 0.8};
const Paint kLeather{"Leather", {0.30, 0.17, 0.09, 1}, 0.0, 0.9};
const Paint kGold{"Gold", {0.86, 0.68, 0.22, 1}, 1.0, 0.3};
const Paint kPolymer{"Polymer", {0.12, 0.12, 0.12, 1}, 0.0, 0.7};
const Paint kOlive{"Olive", {0.33, 0.38, 0.22, 1}, 0.0, 0.7};
const Paint kRed{"Red", {0.80, 0.10, 0.08, 1}, 0.1, 0.4};
const Paint kBlue{"Blue", {0.15, 0.35, 0.90, 1}, 0.1, 0.3};
const Paint kBone{"Bone", {0.88, 0.84, 0.72, 1}, 0.0, 0.8};
const Paint kString{"String", {0.92, 0.90, 0.82, 1}, 0.0, 0.9};
const Paint kCyan{"Energy", {0.20, 0.85, 0.90, 1}, 0.2, 0.3};
const Paint kPurple{"Purple", {0.55, 0.20, 0.75, 1}, 0.1, 0.4};

glm::dmat3 TurnX(double degrees) {
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  return glm::dmat3(dvec3(1, 0, 0), dvec3(0, c, s), dvec3(0, -s, c));
}

// ------------------------------------------------------------------------------------------------------------
/// How the item's collider is sized from its mesh bounds.
enum class Fit { Box, CapsuleZ, CapsuleY, Sphere };

/// One generated item: its type name (file names follow it), mesh, collider, mass and named points.
struct Item {
  explicit Item(std::string name) : type(std::move(name)) {}
  std::string type;
  Shape shape;
  Fit fit = Fit::Box;
  /// A box of its own instead of the mesh bounds (size zero: fit the mesh).
  dvec3 boxCentre{0}, boxSize{0};
  double mass = 1;
  std::vector<std::pair<std::string, dvec3>> points;  // named empty children ("SpawnPosition" and the like)
  std::function<void(Json& root)> extra;              // further children and components
};

// Blades -----------------------------------------------------------------------------------------------------
struct SwordDef {
  const char* type;
  double blade, width, grip, guard;  // blade length and width, grip length, guard span
  const Paint* guardPaint;
  double mass;
};

Item Sword(const SwordDef& d) {
  Item it(d.type);
  Shape& s = it.shape;
  const double g = d.grip / 2;
  s.Cylinder(kLeather, {0, 0, -g}, {0, 0, g}, 0.016, 0.016, 10);
  s.Sphere(*d.guardPaint, {0, 0, -g - 0.02}, 0.026, 10, 6);  // pommel
  s.Box(*d.guardPaint, {0, 0, g + 0.012}, {0.03, d.guard, 0.024});
  s.Blade(kSteel, g + 0.024, d.blade, d.width, 0.008, d.width * 1.6);
  it.mass = d.mass;
  it.points = {{"SpawnPosition", {0, 0, g + 0.024 + d.blade}}};
  return it;
}

Item Mace() {
  Item it("Mace_Large_02");
  Shape& s = it.shape;
  s.Cylinder(kWood, {0, 0, -0.2}, {0, 0, 0.6}, 0.018, 0.02, 10);
  s.Sphere(kDark, {0, 0, 0.67}, 0.085, 12, 8);
  for (const dvec3& d : {dvec3(1, 0, 0), dvec3(-1, 0, 0), dvec3(0, 1, 0), dvec3(0, -1, 0), dvec3(0, 0, 1)})
    s.Cylinder(kSteel, dvec3(0, 0, 0.67) + d * 0.07, dvec3(0, 0, 0.67) + d * 0.14, 0.025, 0, 8);
  it.mass = 2.6;
  it.points = {{"SpawnPosition", {0, 0, 0.81}}};
  return it;
}

Item WarHammer() {
  Item it("WarHammer_Large_03");
  Shape& s = it.shape;
  s.Cylinder(kWood, {0, 0, -0.25}, {0, 0, 0.62}, 0.018, 0.018, 10);
  s.Box(kDark, {0, 0.05, 0.66}, {0.08, 0.2, 0.08});                           // head, striking face up
  s.Cylinder(kDark, {0, -0.05, 0.66}, {0, -0.17, 0.66}, 0.03, 0, 8);        // back spike
  s.Cylinder(kSteel, {0, 0, 0.7}, {0, 0, 0.76}, 0.02, 0, 8);                 // top spike
  it.mass = 3.2;
  it.points = {{"SpawnPosition", {0, 0.15, 0.66}}};
  return it;
}

Item Axe() {
  Item it("Axe_Large_01");
  Shape& s = it.shape;
  s.Cylinder(kWood, {0, 0, -0.25}, {0, 0, 0.65}, 0.017, 0.02, 10);
  s.Box(kDark, {0, 0, 0.6}, {0.05, 0.07, 0.1});                                 // eye around the haft
  s.SlabYZ(kSteel, {{0.03, 0.56}, {0.2, 0.46}, {0.23, 0.6}, {0.2, 0.74}, {0.03, 0.64}}, 0.008);  // bit
  it.mass = 2.5;
  it.points = {{"SpawnPosition", {0, 0.23, 0.6}}};
  return it;
}

// Fire arms --------------------------------------------------------------------------------------------------
/// A pistol grip below the origin, leaning back.
void Grip(Shape& s, const Paint& p, double height) { s.Box(p, {0, -height / 2 + 0.02, -0.01}, {0.03, height, 0.045}, TurnX(-12)); }

Item Revolver() {
  Item it("SM_Wep_Revolver_01");
  Shape& s = it.shape;
  Grip(s, kWood, 0.11);
  s.Box(kDark, {0, 0.045, 0.03}, {0.028, 0.04, 0.11});                   // frame
  s.Cylinder(kSteel, {0, 0.045, 0.025}, {0, 0.045, 0.07}, 0.022, 0.022, 6);  // drum
  s.Cylinder(kDark, {0, 0.055, 0.07}, {0, 0.055, 0.22}, 0.009, 0.009, 10); // barrel
  s.Box(kDark, {0, 0.012, 0.02}, {0.006, 0.02, 0.03});                   // trigger guard
  it.mass = 1.2;
  it.points = {{"SpawnPosition", {0, 0.055, 0.22}}};
  return it;
}

struct RifleDef {
  const char* type;
  double body, barrel, stock;  // lengths: receiver, barrel beyond it, stock behind the grip
  double mag;                  // magazine length below the receiver
  const Paint* furniture;
  bool scope, twin, cell, bipod;
  double mass;
};

Item Rifle(const RifleDef& d) {
  Item it(d.type);
  Shape& s = it.shape;
  const double h = 0.065;         // receiver height
  const double y = 0.04 + h / 2;  // receiver centre above the grip
  const double z0 = -0.08, z1 = z0 + d.body;
  Grip(s, *d.furniture, 0.11);
  s.Box(kDark, {0, y, (z0 + z1) / 2}, {0.045, h, d.body});
  s.Box(*d.furniture, {0, y - 0.01, z0 - d.stock / 2}, {0.035, 0.07, d.stock});  // stock
  s.Box(*d.furniture, {0, y - 0.005, z1 - d.body * 0.2}, {0.05, 0.05, d.body * 0.4});  // handguard
  s.Box(kPolymer, {0, y - h / 2 - d.mag / 2, z0 + d.body * 0.55}, {0.025, d.mag, 0.05}, TurnX(10));
  const double by = y + 0.01, bz = z1 + d.barrel;
  if (d.twin) {
    s.Cylinder(kSteel, {0, by + 0.012, z1}, {0, by + 0.012, bz}, 0.009, 0.009, 10);
    s.Cylinder(kSteel, {0, by - 0.012, z1}, {0, by - 0.012, bz}, 0.009, 0.009, 10);
  } else {
    s.Cylinder(kSteel, {0, by, z1}, {0, by, bz}, 0.011, 0.011, 10);
  }
  if (d.bipod) {
    s.Cylinder(kDark, {0, by, z1}, {0, by, z1 + d.barrel * 0.6}, 0.022, 0.022, 12);  // heavy shroud
    for (const double x : {-1.0, 1.0}) s.Cylinder(kDark, {0, by - 0.01, bz - 0.05}, {x * 0.08, by - 0.2, bz - 0.02}, 0.006, 0.006, 6);
    s.Box(kOlive, {0.045, y, z0 + d.body * 0.45}, {0.05, 0.09, 0.1});  // ammunition box on the side
  }
  if (d.scope) s.Cylinder(kPolymer, {0, y + h / 2 + 0.03, z0 + 0.05}, {0, y + h / 2 + 0.03, z0 + 0.25}, 0.018, 0.02, 12);
  if (d.cell) s.Cylinder(kCyan, {0, y + h / 2 + 0.015, z0 + 0.06}, {0, y + h / 2 + 0.015, z0 + 0.2}, 0.02, 0.02, 8);
  it.mass = d.mass;
  it.points = {{"SpawnPosition", {0, by, bz}}};
  return it;
}

// Explosives -------------------------------------------------------------------------------------------------
/// The bomb's own parts: a red light that pulses during the fuse, a trigger sphere for the blast (on the
/// bomb's body, so its callbacks reach the bomb's component), the blast effect, the audio source and the
/// `Explosive` that ties them together.
std::function<void(Json&)> BombParts(double radius) {
  return [radius](Json& root) {
    Json light = Json::object();
    light["name"] = "RedFlash";
    light["components"] = Json::array({Json::object(
        {{"type", "Light"},
         {"fields", Json::object({{"type", "Point"}, {"color", Json::array({1, 0.1, 0.05, 1})}, {"intensity", 0}, {"range", 3}})}})});
    Json blast = Json::object();
    blast["name"] = "BlastVolume";
    blast["layer"] = "Ignore Raycast";
    blast["components"] = Json::array(
        {Json::object({{"type", "SphereCollider"}, {"fields", Json::object({{"isTrigger", true}, {"radius", Dec(radius)}})}})});
    // A burst of fire and smoke, in world space so it stays where the bomb was once detached.
    Json main = Json::object({{"duration", 1}, {"loop", false}, {"startLifetime", 1.2}, {"startSpeed", Dec(radius * 1.5)},
                              {"startSize", 0.6}, {"startColor", Json::array({1, 0.55, 0.15, 1})},
                              {"gravityModifier", -0.2}, {"maxParticles", 200}, {"simulationSpace", 1},
                              {"playOnAwake", false}});
    Json ps = Json::object({{"main", main},
                            {"emission", Json::object({{"rateOverTime", 0},
                                                       {"bursts", Json::array({Json::object({{"time", 0}, {"count", 120}})})}})},
                            {"shape", Json::object({{"shapeType", 0}, {"radius", 0.2}})}});
    Json effect = Json::object();
    effect["name"] = "BlastEffect";
    effect["components"] = Json::array({Json::object({{"type", "ParticleSystem"}, {"fields", ps}})});
    root["children"].push_back(light);
    root["children"].push_back(blast);
    root["children"].push_back(effect);
    root["components"].push_back(Json::object({{"type", "AudioSource"}}));
    Json f = Json::object();
    f["effect"] = Json::object({{"path", "BlastEffect"}});
    f["redFlash"] = Json::object({{"path", "RedFlash"}});
    f["rigidbody"] = Json::object({{"path", ""}});
    f["sounds"] = Json::array({"@Sounds/Beep", "@Sounds/Explosion"});
    root["components"].push_back(Json::object({{"type", "Explosive"}, {"fields", f}}));
  };
}

Item Grenade() {
  Item it("SM_Wep_Grenade_01");
  Shape& s = it.shape;
  s.Ellipsoid(kOlive, {0, 0, 0}, {0.032, 0.042, 0.032}, 12, 8);
  s.Cylinder(kDark, {0, 0.036, 0}, {0, 0.056, 0}, 0.012, 0.012, 8);  // fuse
  s.Box(kDark, {0.014, 0.03, 0}, {0.006, 0.05, 0.014});  // lever
  s.Cylinder(kSteel, {-0.012, 0.058, -0.008}, {-0.012, 0.058, 0.008}, 0.009, 0.009, 8);  // ring
  it.fit = Fit::CapsuleY;
  it.mass = 0.6;
  it.extra = BombParts(3);
  return it;
}

Item PipeBomb() {
  Item it("SM_Wep_PipeBomb_01");
  Shape& s = it.shape;
  s.Cylinder(kSteel, {0, 0, -0.11}, {0, 0, 0.11}, 0.025, 0.025, 12);
  for (const double z : {-0.12, 0.12}) s.Cylinder(kDark, {0, 0, z - 0.015}, {0, 0, z + 0.015}, 0.03, 0.03, 6);
  s.Box(kPolymer, {0, 0.032, 0}, {0.03, 0.015, 0.05});  // timer
  s.Bend(kRed, {{0.01, 0.035, 0.025}, {0.012, 0.04, 0.06}, {0.005, 0.03, 0.1}}, 0.003, 0.003, 5);
  it.fit = Fit::CapsuleZ;
  it.mass = 1.4;
  it.extra = BombParts(4);
  return it;
}

Item Propane() {
  Item it("SM_Wep_Bomb_Propane_01");
  Shape& s = it.shape;
  s.Cylinder(kRed, {0, -0.16, 0}, {0, 0.16, 0}, 0.15, 0.15, 16);
  s.Ellipsoid(kRed, {0, 0.16, 0}, {0.15, 0.07, 0.15}, 16, 8);
  s.Ellipsoid(kRed, {0, -0.16, 0}, {0.15, 0.07, 0.15}, 16, 8);
  s.Cylinder(kDark, {0, -0.26, 0}, {0, -0.2, 0}, 0.13, 0.13, 16);  // foot ring
  s.Cylinder(kSteel, {0, 0.22, 0}, {0, 0.3, 0}, 0.02, 0.02, 8);    // valve
  s.Cylinder(kSteel, {0, 0.3, 0}, {0, 0.31, 0}, 0.035, 0.035, 8);  // handwheel
  for (const double x : {-1.0, 1.0}) s.Box(kDark, {x * 0.08, 0.27, 0}, {0.02, 0.1, 0.03});  // collar
  it.fit = Fit::Box;  // stands on its foot ring
  it.mass = 15;
  it.extra = BombParts(5);
  return it;
}

// Bows -------------------------------------------------------------------------------------------------------
struct BowDef {
  const char* type;
  double half, depth, limb;  // half span, how far the tips bend back, limb thickness at the grip
  const Paint* wood;
  const Paint* trim;
  bool recurve;
  double mass;
};

Item Bow(const BowDef& d) {
  Item it(d.type);
  Shape& s = it.shape;
  for (const double side : {-1.0, 1.0}) {
    std::vector<dvec3> limb;
    for (int k = 0; k <= 10; ++k) {
      const double t = k / 10.0;
      double z = -d.depth * t * t;
      if (d.recurve && t > 0.8) z += (t - 0.8) * 0.4;  // the tips flick forward again
      limb.push_back({0, side * (0.05 + (d.half - 0.05) * t), z});
    }
    s.Bend(*d.wood, limb, d.limb, d.limb * 0.45, 8);
  }
  s.Cylinder(*d.trim, {0, -0.07, 0}, {0, 0.07, 0}, d.limb * 1.35, d.limb * 1.35, 10);  // grip
  double tipZ = -d.depth;
  if (d.recurve) tipZ += 0.2 * 0.4;
  s.Cylinder(kString, {0, -d.half, tipZ}, {0, d.half, tipZ}, 0.0025, 0.0025, 5);
  it.fit = Fit::Box;
  it.mass = d.mass;
  it.points = {{"SpawnPosition", {0, 0, d.limb * 1.35}}};  // the arrow leaves from the front of the grip
  return it;
}

// Staffs -----------------------------------------------------------------------------------------------------
/// A crystal: a stretched octahedron along +z.
void Crystal(Shape& s, const Paint& p, dvec3 c, double r, double h) {
  s.Cylinder(p, c, c + dvec3(0, 0, h), r, 0, 4);
  s.Cylinder(p, c, c - dvec3(0, 0, h * 0.6), r, 0, 4);
}

Item Staff(const char* type, const Paint& shaft, double length, double mass,
           const std::function<double(Shape&, double top)>& head) {
  Item it(type);
  Shape& s = it.shape;
  const double back = -0.55, top = back + length;
  s.Cylinder(shaft, {0, 0, back}, {0, 0, top}, 0.016, 0.02, 10);
  s.Cylinder(kLeather, {0, 0, -0.08}, {0, 0, 0.08}, 0.022, 0.022, 10);
  const double tip = head(s, top);
  it.fit = Fit::CapsuleZ;
  it.mass = mass;
  it.points = {{"SpawnPosition", {0, 0, tip}}};
  return it;
}

/// Prongs around the staff's top that hold a gem.
void Claw(Shape& s, const Paint& p, double top, double reach) {
  for (int k = 0; k < 3; ++k) {
    const double a = 2 * kPi * k / 3;
    const dvec3 out(std::cos(a) * reach, std::sin(a) * reach, 0);
    s.Bend(p, {{0, 0, top - 0.02}, out * 0.7 + dvec3(0, 0, top + 0.04), out + dvec3(0, 0, top + 0.11)}, 0.008, 0.004, 6);
  }
}

/// A curled horn leaving the staff's top sideways (side ±1 along x).
void Horn(Shape& s, double top, double side, double size) {
  std::vector<dvec3> pts;
  for (int k = 0; k <= 8; ++k) {
    const double t = k / 8.0, a = t * kPi * 1.1;
    pts.push_back({side * size * (0.3 + std::sin(a) * 0.8), size * 0.2 * t, top + size * (0.1 + (1 - std::cos(a)) * 0.5)});
  }
  s.Bend(kBone, pts, size * 0.13, size * 0.02, 8);
}

std::vector<Item> Staffs() {
  std::vector<Item> out;
  out.push_back(Staff("MagicRed", kWood, 1.45, 1.5, [](Shape& s, double top) {
    Claw(s, kGold, top, 0.04);
    Crystal(s, kRed, {0, 0, top + 0.08}, 0.035, 0.1);
    return top + 0.18;
  }));
  out.push_back(Staff("MagicBlue", kWood, 1.45, 1.5, [](Shape& s, double top) {
    s.Bend(kSteel, {{0, 0, top}, {0.06, 0, top + 0.06}, {0.06, 0, top + 0.14}, {0, 0, top + 0.2}}, 0.008, 0.008, 6);
    s.Bend(kSteel, {{0, 0, top}, {-0.06, 0, top + 0.06}, {-0.06, 0, top + 0.14}, {0, 0, top + 0.2}}, 0.008, 0.008, 6);
    s.Sphere(kBlue, {0, 0, top + 0.1}, 0.045, 12, 8);
    return top + 0.2;
  }));
  out.push_back(Staff("MagicCross", kDark, 1.5, 1.8, [](Shape& s, double top) {
    s.Box(kGold, {0, 0, top + 0.12}, {0.03, 0.03, 0.26});
    s.Box(kGold, {0, 0, top + 0.16}, {0.2, 0.03, 0.03});
    s.Sphere(kPurple, {0, 0, top + 0.16}, 0.025, 8, 6);
    return top + 0.25;
  }));
  out.push_back(Staff("MagicHorns", kWood, 1.45, 1.7, [](Shape& s, double top) {
    s.Ellipsoid(kBone, {0, 0, top + 0.04}, {0.05, 0.045, 0.06}, 10, 6);  // skull
    Horn(s, top, 1, 0.12);
    Horn(s, top, -1, 0.12);
    return top + 0.1;
  }));
  out.push_back(Staff("MagicRedAdv", kGold, 1.55, 2.0, [](Shape& s, double top) {
    Claw(s, kGold, top, 0.06);
    Crystal(s, kRed, {0, 0, top + 0.1}, 0.05, 0.16);
    for (const double x : {-1.0, 1.0}) Crystal(s, kRed, {x * 0.07, 0, top + 0.05}, 0.02, 0.06);
    return top + 0.26;
  }));
  out.push_back(Staff("MagicHornsAdv", kDark, 1.55, 2.2, [](Shape& s, double top) {
    s.Ellipsoid(kBone, {0, 0, top + 0.05}, {0.06, 0.055, 0.07}, 10, 6);
    Horn(s, top, 1, 0.17);
    Horn(s, top, -1, 0.17);
    s.Sphere(kPurple, {0, 0, top + 0.17}, 0.04, 12, 8);
    return top + 0.21;
  }));
  return out;
}

// The guillotine ---------------------------------------------------------------------------------------------
// Upright posts in the x-y plane at z = 0, the bench behind them along -z; the neck rests in the lunette at
// kNeckY, and the blade's cutting edge hangs kDrop above it (the drop the guillotine's code makes).
constexpr double kNeckY = 0.55, kDrop = 1.48, kPostX = 0.3, kPostTop = 2.6;

Item GuillotineBlade() {
  Item it("GuliotineBlade");
  Shape& s = it.shape;
  // The origin is the middle of the cutting edge, which slants from one post to the other.
  std::vector<dvec3> front, back;
  const double w = kPostX - 0.04, t = 0.006;
  const dvec2 outline[] = {{-w, -0.08}, {w, 0.08}, {w, 0.3}, {-w, 0.3}};  // (x, y), edge slanted
  for (const dvec2& q : outline) {
    front.push_back({q.x, q.y, -t});
    back.push_back({q.x, q.y, t});
  }
  s.Loft(kSteel, {front, back});
  s.Box(kDark, {0, 0.38, 0}, {2 * w, 0.16, 0.06});  // weight
  return it;
}

Item Guillotine() {
  Item it("Guliotine");
  Shape& s = it.shape;
  s.Box(kWood, {0, 0.05, -0.7}, {1.1, 0.1, 2.2});  // platform
  for (const double x : {-kPostX, kPostX}) {
    s.Box(kWood, {x + (x > 0 ? 0.05 : -0.05), kPostTop / 2, 0}, {0.1, kPostTop, 0.12});  // posts
    s.Box(kWood, {x + (x > 0 ? 0.05 : -0.05), 0.55, -0.3}, {0.06, 1.1, 0.06}, TurnX(35));  // braces
  }
  s.Box(kWood, {0, kPostTop + 0.06, 0}, {2 * kPostX + 0.3, 0.12, 0.16});  // crossbar
  s.Box(kWood, {0, kNeckY - 0.12, 0}, {2 * kPostX, 0.16, 0.08});          // lunette, lower board
  s.Box(kWood, {0, kNeckY + 0.12, 0}, {2 * kPostX, 0.16, 0.08});          // lunette, upper board
  s.Box(kWood, {0, 0.45, -0.85}, {0.45, 0.08, 1.5});                       // bench
  for (const double z : {-0.3, -1.45}) s.Box(kWood, {0, 0.25, z}, {0.35, 0.3, 0.08});  // bench legs
  s.Box(kDark, {0, 0.15, 0.35}, {0.4, 0.2, 0.35});                         // basket in front
  it.mass = 150;
  // The root holds only the platform: a box round the whole frame would swallow the NPC on the bench.
  it.boxCentre = {0, 0.05, -0.7};
  it.boxSize = {1.1, 0.1, 2.2};
  it.extra = [](Json& root) {
    auto box = [](dvec3 centre, dvec3 size, bool trigger = false) {
      Json f = Json::object();
      if (trigger) f["isTrigger"] = true;
      f["center"] = Vec(centre);
      f["size"] = Vec(size);
      return Json::object({{"type", "BoxCollider"}, {"fields", f}});
    };
    auto node = [](const std::string& name, dvec3 at) {
      Json n = Json::object();
      n["name"] = name;
      n["transform"] = Json::object({{"position", Vec(at)}});
      return n;
    };
    Json& kids = root["children"];
    // Frame colliders beyond the platform (which sits on the root): posts with the crossbar, and the bench.
    Json frame = node("Frame", {0, 0, 0});
    frame["layer"] = "Draggable";
    frame["components"] = Json::array({box({-kPostX - 0.05, kPostTop / 2, 0}, {0.1, kPostTop, 0.12}),
                                       box({kPostX + 0.05, kPostTop / 2, 0}, {0.1, kPostTop, 0.12}),
                                       box({0, kPostTop + 0.06, 0}, {2 * kPostX + 0.3, 0.12, 0.16}),
                                       box({0, 0.45, -0.85}, {0.45, 0.08, 1.5})});
    kids.push_back(frame);
    // The blade between the posts, raised; it is moved by the guillotine's code, so it has no collider.
    Json blade = node("Blade", {0, kNeckY + kDrop, 0});
    blade["components"] = Json::array({Json::object({{"type", "MeshFilter"}, {"fields", Json::object({{"sharedMesh", "@Models/GuliotineBlade"}})}}),
                                       Json::object({{"type", "MeshRenderer"}})});
    kids.push_back(blade);
    // Hold points for an NPC lying face down on the bench with its neck in the lunette, in the order of the
    // body parts they hold: head, spine, right and left lower leg.
    Json points = node("DragPoints", {0, 0, 0});
    points["children"] = Json::array({node("DragPoint0", {0, kNeckY, 0.12}), node("DragPoint1", {0, kNeckY + 0.15, -0.45}),
                                      node("DragPoint2", {0.1, kNeckY, -1.25}), node("DragPoint3", {-0.1, kNeckY, -1.25})});
    kids.push_back(points);
    // The volume an NPC is loaded from: over the bench.
    Json trigger = node("LoadTrigger", {0, 0, 0});
    trigger["layer"] = "Ignore Raycast";
    trigger["components"] = Json::array({box({0, 0.9, -0.8}, {1.0, 1.0, 1.7}, true)});
    kids.push_back(trigger);
    // The world-space panel beside the frame; its hidden "Content" holds the two commands.
    auto ui = [](double w, double h, double x, double y) {
      return Json::object({{"type", "RectTransform"},
                           {"fields", Json::object({{"anchoredPosition", Json::array({Dec(x), Dec(y)})},
                                                    {"sizeDelta", Json::array({Dec(w), Dec(h)})}})}});
    };
    Json buttons = Json::array();
    const std::array<std::pair<const char*, std::array<double, 4>>, 2> commands = {
        {{"Apply", {0.8, 0.15, 0.1, 0.9}}, {"DeleteItem", {0.3, 0.3, 0.3, 0.9}}}};
    for (size_t i = 0; i < commands.size(); ++i) {
      Json b = Json::object();
      b["name"] = commands[i].first;
      b["layer"] = "UI";
      b["components"] = Json::array(
          {ui(90, 24, 0, 14 - 28 * double(i)),
           Json::object({{"type", "Image"}, {"fields", Json::object({{"color", commands[i].second}})}}),
           Json::object({{"type", "Button"},
                         {"fields", Json::object({{"onClick", Json::object({{"calls", Json::array({Json::object(
                                                      {{"target", Json::object({{"path", "Panel"}})},
                                                       {"component", "GuillotineUI"},
                                                       {"method", commands[i].first}})})}})}})}})});
      buttons.push_back(b);
    }
    Json content = Json::object();
    content["name"] = "Content";
    content["layer"] = "UI";
    content["active"] = false;
    content["components"] = Json::array({ui(100, 60, 0, 0)});
    content["children"] = buttons;
    Json panel = node("Panel", {1.0, 1.6, 0});
    panel["transform"]["scale"] = Vec({0.01, 0.01, 0.01});
    // Interface objects sit on "UI", so a press on them grabs nothing in the level.
    panel["layer"] = "UI";
    panel["components"] = Json::array(
        {Json::object({{"type", "Canvas"}, {"fields", Json::object({{"renderMode", "WorldSpace"}})}}),
         Json::object({{"type", "GuillotineUI"},
                       {"fields", Json::object({{"content", Json::object({{"path", "Panel/Content"}})},
                                                {"guliotine", Json::object({{"path", ""}})}})}})});
    panel["children"] = Json::array({content});
    kids.push_back(panel);
    // The guillotine's own part, after the panel it talks to.
    Json holds = Json::array();
    for (int i = 0; i < 4; ++i) holds.push_back(Json::object({{"path", "DragPoints/DragPoint" + std::to_string(i)}}));
    root["components"].push_back(Json::object(
        {{"type", "Guliotine"},
         {"fields", Json::object({{"dragPoint", holds},
                                  {"movingPart", Json::object({{"path", "Blade"}})},
                                  {"guillotineUi", Json::object({{"path", "Panel"}})}})}}));
  };
  return it;
}

/// The hand-held tool of a weapon, with what it needs under the body: blades show a hit effect at the
/// spawn point, fire arms flash there, bows keep an arrow to draw, staffs launch from it.
enum class Tool { Blade, FireArm, Bow, Staff };

std::function<void(Json& root)> ToolParts(Tool tool) {
  return [tool](Json& root) {
    const Json spawn = Json::object({{"path", "SpawnPosition"}});
    Json f = Json::object();
    std::string type;
    switch (tool) {
      case Tool::Blade:
        type = "Sword";
        f["projectilesHit"] = Json::array({"@Templates/Effects/SwordHit"});
        break;
      case Tool::FireArm: {
        type = "FireArms";
        f["particleSystem"] = Json::object({{"path", "SpawnPosition/Flash"}});
        Json main = Json::object({{"duration", 0.1}, {"loop", false}, {"startLifetime", 0.06}, {"startSpeed", 1},
                                  {"startSize", 0.12}, {"startColor", Json::array({1, 0.85, 0.4, 1})},
                                  {"maxParticles", 20}, {"playOnAwake", false}});
        Json ps = Json::object({{"main", main},
                                {"emission", Json::object({{"rateOverTime", 0},
                                                           {"bursts", Json::array({Json::object({{"time", 0}, {"count", 4}})})}})},
                                {"shape", Json::object({{"shapeType", 1}, {"radius", 0.02}})}});
        Json flash = Json::object({{"name", "Flash"}, {"components", Json::array({Json::object({{"type", "ParticleSystem"}, {"fields", ps}})})}});
        for (Json& child : root["children"])
          if (child["name"] == "SpawnPosition") child["children"] = Json::array({flash});
        break;
      }
      case Tool::Bow:
        type = "BowShooting";
        f["arrowToDrawPref"] = "@Templates/Effects/HandArrow";
        break;
      case Tool::Staff:
        type = "MagicStaff";
        break;
    }
    f["spawnPosition"] = spawn;
    root["components"].push_back(Json::object({{"type", type}, {"fields", f}}));
  };
}

std::vector<Item> MakeItems() {
  std::vector<Item> items;
  const SwordDef swords[] = {
      {"Sword_Small_03", 0.42, 0.05, 0.1, 0.12, &kSteel, 0.9},
      {"Sword_Small_06", 0.48, 0.045, 0.11, 0.15, &kGold, 1.0},
      {"Sword_Medium_09", 0.72, 0.055, 0.15, 0.2, &kDark, 1.4},
      {"Sword_Large_02", 1.05, 0.065, 0.26, 0.3, &kGold, 2.3},
  };
  auto with = [&items](Item it, Tool tool) {
    it.extra = ToolParts(tool);
    items.push_back(std::move(it));
  };
  for (const SwordDef& d : swords) with(Sword(d), Tool::Blade);
  with(Mace(), Tool::Blade);
  with(WarHammer(), Tool::Blade);
  with(Axe(), Tool::Blade);
  with(Revolver(), Tool::FireArm);
  const RifleDef rifles[] = {
      {"SM_Wep_AssaultRifle_01", 0.34, 0.28, 0.24, 0.12, &kPolymer, false, false, false, false, 3.5},
      {"SM_Wep_AssaultRifle_02", 0.36, 0.34, 0.26, 0.13, &kWood, true, false, false, false, 3.9},
      {"SM_Wep_AssaultRifle_03", 0.3, 0.2, 0.2, 0.1, &kOlive, false, false, false, false, 3.0},
      {"SM_Wep_Hybrid_01", 0.4, 0.26, 0.24, 0.11, &kPolymer, false, false, true, false, 4.2},
      {"SM_Wep_Hybrid_02", 0.42, 0.3, 0.25, 0.12, &kOlive, true, true, false, false, 4.6},
      {"SM_Wep_MachineGun_02", 0.5, 0.55, 0.28, 0.0, &kPolymer, false, false, false, true, 9.0},
  };
  for (const RifleDef& d : rifles) with(Rifle(d), Tool::FireArm);
  items.push_back(Grenade());
  items.push_back(PipeBomb());
  items.push_back(Propane());
  const BowDef bows[] = {
      {"BowTree", 0.6, 0.18, 0.016, &kWood, &kLeather, false, 0.8},
      {"BowTreeAdv", 0.66, 0.2, 0.018, &kWood, &kGold, true, 1.0},
      {"BowUpgraded", 0.7, 0.16, 0.02, &kDark, &kRed, true, 1.3},
  };
  for (const BowDef& d : bows) with(Bow(d), Tool::Bow);
  for (Item& staff : Staffs()) with(std::move(staff), Tool::Staff);
  items.push_back(Guillotine());
  return items;
}

// ------------------------------------------------------------------------------------------------------------
/// Box around the item's mesh (engine space).
void BoundsOf(const Shape& shape, dvec3& lo, dvec3& hi) {
  lo = dvec3(1e9);
  hi = dvec3(-1e9);
  for (const auto& part : shape.parts())
    for (const dvec3& p : part.second.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
}

/// Collider sizes, to a millimetre.
double Size(double v) { return Dec(std::round(v * 1e3) / 1e3); }
Json SizeVec(dvec3 v) { return Json::array({Size(v.x), Size(v.y), Size(v.z)}); }

/// The collider that fits the mesh.
Json ColliderOf(const Item& item) {
  if (item.boxSize != dvec3(0)) {
    Json f = Json::object();
    f["center"] = SizeVec(item.boxCentre);
    f["size"] = SizeVec(item.boxSize);
    return Json::object({{"type", "BoxCollider"}, {"fields", f}});
  }
  dvec3 lo, hi;
  BoundsOf(item.shape, lo, hi);
  const dvec3 centre = (lo + hi) * 0.5, size = hi - lo;
  Json f = Json::object();
  f["center"] = SizeVec(centre);
  switch (item.fit) {
    case Fit::Box:
      f["size"] = SizeVec(size);
      return Json::object({{"type", "BoxCollider"}, {"fields", f}});
    case Fit::Sphere:
      f["radius"] = Size(std::max({size.x, size.y, size.z}) / 2);
      return Json::object({{"type", "SphereCollider"}, {"fields", f}});
    case Fit::CapsuleY:
    case Fit::CapsuleZ: {
      const bool alongZ = item.fit == Fit::CapsuleZ;
      f["radius"] = Size(std::max(size.x, alongZ ? size.y : size.z) / 2);
      f["height"] = Size(alongZ ? size.z : size.y);
      f["direction"] = alongZ ? 2 : 1;
      return Json::object({{"type", "CapsuleCollider"}, {"fields", f}});
    }
  }
  return {};
}

/// The real object of an item: its mesh, collider and body on "Draggable", and its named points.
Json BuildTemplate(const Item& item) {
  Json root = Json::object();
  root["name"] = item.type;
  root["layer"] = "Draggable";
  Json components = Json::array();
  components.push_back(Json::object({{"type", "MeshFilter"}, {"fields", Json::object({{"sharedMesh", "@Models/" + item.type}})}}));
  components.push_back(Json::object({{"type", "MeshRenderer"}}));
  components.push_back(ColliderOf(item));
  components.push_back(Json::object({{"type", "Rigidbody"}, {"fields", Json::object({{"mass", Dec(item.mass)}, {"angularDrag", 0.5}})}}));
  root["components"] = components;
  root["children"] = Json::array();
  for (const auto& [name, at] : item.points) {
    Json point = Json::object();
    point["name"] = name;
    point["transform"] = Json::object({{"position", Vec(at)}});
    root["children"].push_back(point);
  }
  if (item.extra) item.extra(root);
  if (root["children"].empty()) root.erase("children");
  return root;
}

using content_tools::WriteText;

std::string Format(const Json& v) { return content_tools::FormatContentJson(v); }

bool WriteModel(const std::filesystem::path& dir, const Item& item) {
  return WriteFlatModel(item.shape, item.type, "weapon_gen", (dir / "Models" / (item.type + ".gltf")).string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: weapon_gen <content folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir / "Models", ec);
  fs::create_directories(dir / "Templates", ec);

  if (!WriteModel(dir, GuillotineBlade())) return 1;
  for (const Item& item : MakeItems()) {
    if (!WriteModel(dir, item)) return 1;
    const fs::path file = dir / "Templates" / (item.type + ".json");
    if (!WriteText(file, Format(BuildTemplate(item)) + "\n")) {
      std::fprintf(stderr, "weapon_gen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
