/*
 * Fills the level with one of three fixed casts and sets their fights. Each Screenshot routine
 * hands a cast table and an attack table to Stage, which makes the NPCs and weapons through Create
 * and afterwards turns the attack indices into targets. Create returns an object before it stands
 * in its place, because the pose is applied by the SetPosition coroutine at the end of the frame.
 * Separately, Update watches the Z key and asks the HUD controller to switch fight mode.
 */
#include "game/play/screenshots.h"

#include <array>

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_fred_crab.h"
#include "game/npc/npc_toilet.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vector3;
using ET = EquipmentType;
using Member = Screenshots::Member;
using Attack = Screenshots::Attack;

// The seven poses the first two casts share.
constexpr std::array<Vector3, 7> kPoses = {{{17.21f, -0.28f, 2.3f},
                                            {14, -0.34f, 0.87f},
                                            {14.21f, -0.39f, 4.8f},
                                            {10.64f, -0.24f, 3.2f},
                                            {12.87f, -0.37f, -3.58f},
                                            {18.25f, -0.44f, -2.1f},
                                            {19, -0.28f, -4.77f}}};
// Yaws in degrees, matched to kPoses by index; negative values are plain turns the other way, so
// -217 is the same heading as 143.
constexpr std::array<float, 7> kYaws = {228, 255.74f, 280, -217, 118.5f, -102, -73};

// The index picks both position and yaw, so it must lie between 0 and 6.
Member Pose(int i, ET type, std::optional<ET> weapon) { return {type, kPoses[i], kYaws[i], weapon}; }

// The order matters: kSevenAttacks refers to members by their place here. A member with
// std::nullopt is staged without a weapon.
const std::array<Member, 7> kCast1 = {
    Pose(0, ET::Big_Ork, ET::Sword_Large_02),      Pose(1, ET::BikerQuibbet, ET::Sword_Large_02),
    Pose(2, ET::BarbarianGiant, ET::Sword_Large_02), Pose(3, ET::MutantGuy, std::nullopt),
    Pose(4, ET::YellowGirl, ET::MagicHorns),       Pose(5, ET::HazmatQuibbet, ET::SM_Wep_AssaultRifle_02),
    Pose(6, ET::RedDemon, ET::MagicRed)};
// Both seven-member casts: three fighters on the mutant, the mutant on the first of them; the fifth on
// the last, the last two on the fifth.
constexpr std::array<Attack, 7> kSevenAttacks = {{{0, 3}, {1, 3}, {2, 3}, {3, 0}, {4, 6}, {5, 4}, {6, 4}}};

const std::array<Member, 7> kCast2 = {
    Pose(0, ET::VosselGreen, ET::Sword_Large_02),  Pose(1, ET::VosselGreen, ET::Sword_Large_02),
    Pose(2, ET::VosselYellow, ET::Sword_Large_02), Pose(3, ET::MutantGuy, std::nullopt),
    Pose(4, ET::ToiletQuibbet, std::nullopt),      Pose(5, ET::HazmatQuibbet, ET::SM_Wep_AssaultRifle_02),
    Pose(6, ET::RedDemon, ET::MagicRed)};

// Here the poses are written out per member. Attack indices count from 0, so the ork is 6, the
// businessman 7 and the biker 8.
const std::array<Member, 9> kCast3 = {{
    {ET::ZombieOstrelle, {11.46f, -0.47f, -4.57f}, 287, ET::Sword_Large_02},
    {ET::ZombieOstrelle, {8.5f, -0.23f, 2.3f}, 228, ET::Sword_Large_02},
    {ET::ZombieOstrelle, {10.68f, -0.28f, 0.86f}, 214.58f, ET::Sword_Large_02},
    {ET::ZombieOstrelle, {6.34f, -0.22f, 4.8f}, 188.56f, ET::Sword_Large_02},
    {ET::ZombieOstrelle, {9.1f, -0.34f, -2.61f}, 210.14f, ET::Sword_Large_02},
    {ET::ZombieOstrelle, {9.9f, -0.24f, 3.3f}, 210, ET::Sword_Large_02},
    {ET::Big_Ork, {11.67f, -0.34f, -2}, -73, ET::MagicBlue},
    {ET::BusinessQuibbet, {5.5f, -0.37f, -4.9f}, 118.5f, ET::SM_Wep_AssaultRifle_02},
    {ET::BikerQuibbet, {6.07f, -0.28f, -2.1f}, -279, ET::SM_Wep_AssaultRifle_02},
}};
// Zombies 4 to 6 on the businessman, 1 to 3 on the biker; the ork gets no target.
constexpr std::array<Attack, 6> kAttacks3 = {{{3, 7}, {4, 7}, {5, 7}, {0, 8}, {1, 8}, {2, 8}}};

/// Points whatever brain the attacker's object carries at `target`.
void SetTarget(GameObject* attacker, engine::Transform* target) {
  // A member that could not be made arrives here as null, and its pairing is skipped while the
  // others still get theirs.
  if (!attacker || !target) return;
  // The brain types are tried in turn and the first one found takes the target.
  if (auto* npc = attacker->GetComponent<NPCController>()) npc->targetToAttack = target;
  else if (auto* toilet = attacker->GetComponent<NPCToilet>()) toilet->targetToAttack = target;
  else if (auto* crab = attacker->GetComponent<NPCFredCrab>()) crab->targetToAttack = target;
  else engine::Log::Warning("Screenshots: {} has no brain to give a target", attacker->name());
}

}  // namespace

using engine::GameObject;
using engine::Vector3;

void Screenshots::Init() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  if (!eq) {
    engine::Log::Error("Screenshots: no item system");
    return;
  }
  loaderEquipment = eq->loaderEquipment;
  equipmentControllerExt = eq->equipmentControllerExt;
}

void Screenshots::Start() { Init(); }

void Screenshots::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Z)) return;
  const float now = engine::Time::time();
  // A press at time 10 sets the timer to 11, and further presses are ignored until the time has
  // passed 11. The pause starts even when no HUD controller is found.
  if (timer >= now) return;
  timer = now + kKeyPause;
  GameManager* hub = GameManager::Instance.Get();
  if (UI_Controller* ui = hub ? hub->UiController.Get() : nullptr) ui->Fight();
  else engine::Log::Warning("Screenshots: no HUD controller to switch fight mode");
}

void Screenshots::Screenshot1() { Stage(kCast1, kSevenAttacks); }
void Screenshots::Screenshot2() { Stage(kCast2, kSevenAttacks); }
void Screenshots::Screenshot3() { Stage(kCast3, kAttacks3); }

// Makes one catalogue item in the scene container and returns its scene object, or null after
// logging the reason. It needs the references cached by Init.
GameObject* Screenshots::Create(EquipmentType type, Vector3 position, float yaw) {
  LoaderEquipment* loader = loaderEquipment.Get();
  EquipmentControllerExtensions* ext = equipmentControllerExt.Get();
  GameObject* container = loader ? loader->sceneContainer.Get() : nullptr;
  auto record = ext ? ext->GetEquipmentByType(type) : nullptr;
  if (!record || !container) {
    engine::Log::Error("Screenshots: cannot make {} (no level or no catalogue record)", ToString(type));
    return nullptr;
  }
  GameObject* vo = loader->CreateEquipment(record, true, container->transform(), true);
  Equipment* item = vo ? vo->GetComponent<Equipment>() : nullptr;
  // The created object only leads to the item: its Equipment component holds the record whose gO
  // is the object to be posed and returned.
  GameObject* real = item && item->equipment ? item->equipment->gO.Get() : nullptr;
  if (!real) {
    engine::Log::Warning("Screenshots: {} has no object in this scene", ToString(type));
    return nullptr;
  }
  StartCoroutine(SetPosition(real, position, Vector3(0, yaw, 0)));
  return real;
}

void Screenshots::Stage(std::span<const Member> cast, std::span<const Attack> attacks) {
  // Looks the item system up again if either reference is empty, so a routine does not depend on
  // Start having found it.
  if (!loaderEquipment.Get() || !equipmentControllerExt.Get()) Init();
  // Only the records are dropped; objects made by an earlier routine are not destroyed here.
  staged.clear();
  for (const Member& m : cast) {
    Staged s{m.type, Create(m.type, m.position, m.yaw), {}};
    // The first pose has height -0.28, so its weapon is put at 0.72.
    if (m.weapon) s.weapon = Create(*m.weapon, m.position + Vector3(0, kWeaponLift, 0), kWeaponYaw);
    // A member is recorded even when Create failed, since leaving it out would shift the later
    // ones and make the attack indices point at the wrong NPCs.
    staged.push_back(std::move(s));
  }
  // Runs after the whole cast exists, because an attacker may come before its target, as in the
  // pair {0, 3}. Each index must be below the cast's size: kAttacks3 reaches 8 and needs all nine
  // members of kCast3.
  for (const Attack& a : attacks) {
    GameObject* target = staged[a.target].npc.Get();
    SetTarget(staged[a.attacker].npc.Get(), target ? target->transform() : nullptr);
  }
}

// The arguments are taken by value because a coroutine outlives the call that started it;
// references to Create's locals would dangle after the wait.
engine::Routine Screenshots::SetPosition(engine::Ref<GameObject> go, Vector3 position, Vector3 eulerAngles) {
  co_await engine::WaitForEndOfFrame{};
  GameObject* obj = go.Get();
  engine::Camera* cam = engine::Camera::main();
  if (!obj || !cam) co_return;
  const engine::Ray ray =
      cam->ScreenPointToRay(Vector3(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f, 0.0f));
  engine::RaycastHit hit;
  // The ray is only a condition: its hit point is not used for the placement. When it finds
  // nothing, the object stays where it was created.
  if (!engine::Physics::Raycast(ray, hit, kPlacementReach, engine::LayerMask::GetMask({"Default"}))) co_return;
  obj->transform()->SetPosition(position);
  obj->transform()->SetEulerAngles(eulerAngles);
  // An agent left where it was would walk the body back.
  if (auto* agent = obj->GetComponent<engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled())
    agent->Warp(position);
}

void Screenshots::Reflect(engine::TypeBuilder<Screenshots>& t) { t.Field("timer", &Screenshots::timer); }

}  // namespace game
