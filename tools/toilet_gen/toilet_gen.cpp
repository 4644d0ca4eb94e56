// toilet_gen <content folder>: writes the toilet creature's body:
//   Models/ToiletQuibbet.gltf     bowl on its pedestal, seat, raised lid, tank with a flush button and eyes,
//                                 and a gun on each side, built from simple solids, one primitive per colour
//   Templates/ToiletQuibbet.json  the real object: mesh, colliders, rigid body, navigation agent, audio source,
//                                 the two guns with their muzzles, blood, health bar and command panel
//
// Frames: engine space (left-handed, y up, +z forward); the origin is on the floor under the bowl and the
// creature faces +z, the tank behind. The file is glTF, so z is negated on the way out and each triangle's
// corners are written in the opposite order. The engine's model loader reads skinned meshes only, so the
// model carries a one-joint skin (the mesh node itself) with every vertex fully on that joint.
//
// Every number that reaches a file is rounded to a fixed grid, so the output is the same bytes every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "tools/content_text/content_text.h"
#include "tools/content_text/flat_model.h"
#include "tools/content_text/gltf_buffer_writer.h"

namespace {

using glm::dvec3;
using Json = nlohmann::ordered_json;
using namespace content_tools::flat;

constexpr const char* kType = "ToiletQuibbet";

const Paint kPorcelain{"Porcelain", {0.95, 0.95, 0.93, 1}, 0.0, 0.15};
const Paint kSeat{"Seat", {0.86, 0.87, 0.90, 1}, 0.0, 0.4};
const Paint kChrome{"Chrome", {0.80, 0.82, 0.85, 1}, 1.0, 0.2};
const Paint kWater{"Water", {0.35, 0.60, 0.85, 1}, 0.0, 0.05};
const Paint kGun{"GunMetal", {0.18, 0.19, 0.21, 1}, 0.8, 0.5};
const Paint kEye{"Eye", {0.05, 0.05, 0.05, 1}, 0.0, 0.3};

// The body's measures, shared by the mesh and the template.
constexpr double kRimY = 0.46;          // top of the bowl
constexpr double kSeatTop = 0.50;       // top of the seat
constexpr double kTankZ = -0.34;        // tank centre, behind the bowl
constexpr double kTankBottom = 0.44, kTankTop = 0.92;
constexpr double kGunX = 0.38, kGunY = 0.42;  // guns on the bowl's sides
constexpr double kGunBack = -0.12, kMuzzleZ = 0.42;

Shape Body() {
  Shape s;
  // Pedestal widening into the bowl, which is longer than wide and leans forward.
  s.EllipseStack(kPorcelain, {{0.0, 0.16, 0.2, -0.04},
                              {0.18, 0.13, 0.16, -0.02},
                              {0.28, 0.2, 0.26, 0.0},
                              {0.38, 0.26, 0.34, 0.02},
                              {kRimY, 0.27, 0.36, 0.03}},
                 false);
  // Water inside, just under the rim.
  s.EllipseStack(kWater, {{kRimY - 0.05, 0.2, 0.27, 0.04}, {kRimY - 0.04, 0.2, 0.27, 0.04}});
  // Seat: a flat ring on the rim, drawn as its outer and inner walls and its top.
  {
    constexpr int n = 20;
    std::vector<dvec3> outerLo, outerHi, innerLo, innerHi;
    for (int i = 0; i < n; ++i) {
      const double t = -2 * kPi * i / n;
      outerLo.push_back({0.28 * std::cos(t), kRimY, 0.03 + 0.37 * std::sin(t)});
      outerHi.push_back({0.28 * std::cos(t), kSeatTop, 0.03 + 0.37 * std::sin(t)});
      innerLo.push_back({0.17 * std::cos(t), kRimY, 0.05 + 0.24 * std::sin(t)});
      innerHi.push_back({0.17 * std::cos(t), kSeatTop, 0.05 + 0.24 * std::sin(t)});
    }
    s.Loft(kSeat, {outerLo, outerHi}, false, false);
    s.Loft(kSeat, {innerHi, innerLo}, false, false);
    s.Loft(kSeat, {outerHi, innerHi}, false, false);
  }
  // Lid raised against the tank: a thin slab standing up behind the seat.
  s.Box(kSeat, {0, kSeatTop + 0.3, kTankZ + 0.13}, {0.5, 0.6, 0.03});
  // Tank with its cover and flush button.
  s.Box(kPorcelain, {0, (kTankBottom + kTankTop) / 2, kTankZ}, {0.52, kTankTop - kTankBottom, 0.22});
  s.Box(kPorcelain, {0, kTankTop + 0.02, kTankZ}, {0.56, 0.04, 0.26});
  s.Cylinder(kChrome, {0, kTankTop + 0.04, kTankZ}, {0, kTankTop + 0.06, kTankZ}, 0.04, 0.04, 12);
  // Eyes on the tank's front, above the lid.
  for (double x : {-0.12, 0.12}) s.Ellipsoid(kEye, {x, kTankTop - 0.06, kTankZ + 0.16}, {0.05, 0.05, 0.02}, 10, 6);
  // A gun on each side: mount, receiver, barrel, muzzle ring.
  for (double side : {-1.0, 1.0}) {
    const double x = side * kGunX;
    s.Box(kGun, {side * 0.3, kGunY, 0.0}, {0.1, 0.05, 0.08});
    s.Box(kGun, {x, kGunY, (kGunBack + 0.16) / 2}, {0.09, 0.1, 0.16 - kGunBack});
    s.Cylinder(kGun, {x, kGunY + 0.01, 0.16}, {x, kGunY + 0.01, kMuzzleZ}, 0.025, 0.025, 10);
    s.Cylinder(kChrome, {x, kGunY + 0.01, kMuzzleZ - 0.03}, {x, kGunY + 0.01, kMuzzleZ}, 0.034, 0.034, 10);
  }
  return s;
}


// ------------------------------------------------------------------------------------------------------------
Json Component(const char* type, Json fields = Json::object()) {
  Json c = Json::object({{"type", type}});
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}
Json Path(const std::string& p) { return Json::object({{"path", p}}); }
Json Node(const std::string& name, dvec3 at) {
  Json n = Json::object();
  n["name"] = name;
  n["transform"] = Json::object({{"position", Vec(at)}});
  return n;
}
Json Box(dvec3 centre, dvec3 size) {
  return Component("BoxCollider", Json::object({{"center", Vec(centre)}, {"size", Vec(size)}}));
}
Json Rect(double w, double h, double x, double y) {
  return Component("RectTransform", Json::object({{"anchoredPosition", Json::array({Dec(x), Dec(y)})},
                                                  {"sizeDelta", Json::array({Dec(w), Dec(h)})}}));
}
Json Image(std::array<double, 4> color, bool raycast = true) {
  Json f = Json::object({{"color", Json::array({color[0], color[1], color[2], color[3]})}});
  if (!raycast) f["raycastTarget"] = false;
  return Component("Image", f);
}

/// A muzzle flash: a short burst of yellow sparks, played by the gun.
Json Flash() {
  Json main = Json::object({{"duration", 0.1}, {"loop", false}, {"startLifetime", 0.06}, {"startSpeed", 1},
                            {"startSize", 0.12}, {"startColor", Json::array({1, 0.85, 0.4, 1})},
                            {"maxParticles", 20}, {"playOnAwake", false}});
  Json ps = Json::object({{"main", main},
                          {"emission", Json::object({{"rateOverTime", 0},
                                                     {"bursts", Json::array({Json::object({{"time", 0}, {"count", 4}})})}})},
                          {"shape", Json::object({{"shapeType", 1}, {"radius", 0.02}})}});
  Json flash = Json::object({{"name", "Flash"}});
  flash["components"] = Json::array({Component("ParticleSystem", ps)});
  return flash;
}

/// The blood burst of a hit, above the seat.
Json Blood() {
  Json main = Json::object({{"duration", 1}, {"loop", false}, {"startLifetime", 0.6}, {"startSpeed", 2},
                            {"startSize", 0.06}, {"startColor", Json::array({0.6, 0.03, 0.03, 1})},
                            {"gravityModifier", 1}, {"maxParticles", 100}, {"simulationSpace", 1},
                            {"playOnAwake", false}});
  Json ps = Json::object({{"main", main},
                          {"emission", Json::object({{"rateOverTime", 0}})},
                          {"shape", Json::object({{"shapeType", 0}, {"radius", 0.1}})}});
  Json blood = Node("Blood", {0, kSeatTop + 0.1, 0});
  blood["components"] = Json::array({Component("ParticleSystem", ps)});
  return blood;
}

/// The health bar over the tank: hidden until hurt, a dark frame with a red fill.
Json HealthBar() {
  Json bar = Json::object({{"name", "HealthBar"}, {"layer", "UI"}});
  bar["transform"] = Json::object({{"position", Vec({0, kTankTop + 0.35, 0})}, {"scale", Vec({0.01, 0.01, 0.01})}});
  bar["components"] = Json::array(
      {Component("Canvas", Json::object({{"renderMode", "WorldSpace"}})),
       Component("HealthBar", Json::object({{"UI_health", Path("HealthBar/UI")}, {"slider", Path("HealthBar/UI/Slider")}}))});
  Json fill = Json::object({{"name", "Fill"}, {"layer", "UI"}});
  fill["components"] = Json::array({Rect(96, 8, 0, 0), Image({0.85, 0.1, 0.1, 1}, false)});
  Json slider = Json::object({{"name", "Slider"}, {"layer", "UI"}});
  slider["components"] = Json::array(
      {Rect(96, 8, 0, 0),
       Component("Slider", Json::object({{"interactable", false}, {"value", 1}, {"fillRect", Path("HealthBar/UI/Slider/Fill")}}))});
  slider["children"] = Json::array({fill});
  Json ui = Json::object({{"name", "UI"}, {"layer", "UI"}, {"active", false}});
  ui["components"] = Json::array({Rect(100, 12, 0, 0), Image({0.1, 0.1, 0.1, 0.8}, false)});
  ui["children"] = Json::array({slider});
  bar["children"] = Json::array({ui});
  return bar;
}

/// The command panel beside the body, with only the commands the creature serves: it cannot walk
/// straight ahead, stop on command or be steered, so it offers fighting and removal.
Json Panel() {
  Json buttons = Json::array();
  const char* commands[] = {"Attack", "DeleteItem"};
  for (size_t i = 0; i < std::size(commands); ++i) {
    Json call = Json::object({{"target", Path("Panel")}, {"component", "NPCControllerUI"}, {"method", commands[i]}});
    Json b = Json::object({{"name", commands[i]}, {"layer", "UI"}});
    b["components"] = Json::array({Rect(90, 24, 0, 14 - 28 * double(i)), Image({0.2, 0.45, 0.8, 0.9}),
                                   Component("Button", Json::object({{"onClick", Json::object({{"calls", Json::array({call})}})}}))});
    buttons.push_back(b);
  }
  Json content = Json::object({{"name", "Content"}, {"layer", "UI"}, {"active", false}});
  content["components"] = Json::array({Rect(100, 60, 0, 0)});
  content["children"] = buttons;
  Json panel = Json::object({{"name", "Panel"}, {"layer", "UI"}});
  panel["transform"] = Json::object({{"position", Vec({0.7, 0.9, 0})}, {"scale", Vec({0.01, 0.01, 0.01})}});
  panel["components"] = Json::array({Component("Canvas", Json::object({{"renderMode", "WorldSpace"}})),
                                     Component("NPCControllerUI", Json::object({{"content", Path("Panel/Content")}}))});
  panel["children"] = Json::array({content});
  return panel;
}

Json BuildTemplate() {
  Json root = Json::object();
  root["name"] = kType;
  root["layer"] = "NonNPC";
  Json components = Json::array();
  components.push_back(Component("MeshFilter", Json::object({{"sharedMesh", std::string("@Models/") + kType}})));
  components.push_back(Component("MeshRenderer"));
  // Bowl with seat, and tank with lid; the guns stay inside the bowl's box.
  components.push_back(Box({0, kSeatTop / 2, 0.02}, {2 * (kGunX + 0.05), kSeatTop, 0.76}));
  components.push_back(Box({0, (kTankBottom + kTankTop + 0.06) / 2, kTankZ}, {0.56, kTankTop + 0.06 - kTankBottom, 0.3}));
  components.push_back(Component("Rigidbody", Json::object({{"mass", 20}, {"angularDrag", 20}})));
  components.push_back(Component("NavMeshAgent", Json::object({{"speed", 0.3}, {"angularSpeed", 240}, {"acceleration", 8},
                                                               {"stoppingDistance", 0.5}, {"radius", 0.4}, {"height", 1.0}})));
  components.push_back(Component("AudioSource", Json::object({{"outputAudioMixerGroup", Json::object({{"mixer", "@Sounds/Mixer"}, {"group", "Effects"}})},
                                                              {"playOnAwake", false},
                                                              {"spatialBlend", 1}})));
  for (const char* side : {"GunLeft", "GunRight"})
    components.push_back(Component("Hazmat", Json::object({{"spawnPosition", Path(std::string(side) + "/Muzzle")},
                                                            {"particleSystem", Path(std::string(side) + "/Muzzle/Flash")}})));
  components.push_back(Component("NPCToilet", Json::object({{"blood", Path("Blood")}, {"audioSource", Path("")}})));
  root["components"] = components;

  Json kids = Json::array();
  for (double side : {-1.0, 1.0}) {
    Json gun = Node(side < 0 ? "GunLeft" : "GunRight", {side * kGunX, kGunY + 0.01, 0});
    Json muzzle = Node("Muzzle", {0, 0, kMuzzleZ + 0.02});
    muzzle["children"] = Json::array({Flash()});
    gun["children"] = Json::array({muzzle});
    kids.push_back(gun);
  }
  kids.push_back(Blood());
  kids.push_back(HealthBar());
  kids.push_back(Panel());
  root["children"] = kids;
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: toilet_gen <content folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir / "Models", ec);
  fs::create_directories(dir / "Templates", ec);
  if (!WriteFlatModel(Body(), kType, "toilet_gen", (dir / "Models" / (std::string(kType) + ".gltf")).string())) return 1;
  const fs::path file = dir / "Templates" / (std::string(kType) + ".json");
  if (!content_tools::WriteText(file, content_tools::FormatContentJson(BuildTemplate()) + "\n")) {
    std::fprintf(stderr, "toilet_gen: cannot write %s\n", file.string().c_str());
    return 1;
  }
  return 0;
}
