/*
 * Small test and placeholder behaviours. NPCNavMeshTest sends its navigation agent to a named
 * table once, at Init, and ignores hits. Shoot notes when the button goes down and, on release,
 * casts a ray from the camera through the pointer to see whether it meets an NPCHumanoid.
 */
#include "game/npc/minor_npc_kinds.h"

#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/npc/player_animator.h"

namespace game {

using engine::GameObject;
using engine::Log;

namespace {

// Must match the scene object's name exactly; the warning in Init spells the name out again, so
// change both together.
constexpr const char* kTableName = "SM_Prop_Dwarf_Table_Small_01";

}  // namespace

void NPCNavMeshTest::Init(PassportPtr passport) {
  (void)passport;
  agent = GetComponent<engine::NavMeshAgent>();
  engine::NavMeshAgent* a = agent.Get();
  GameObject* table = GameObject::Find(kTableName);
  if (!a || !table) {
    Log::Warning("NPCNavMeshTest on {}: {}; it stays where it is", gameObject()->name(),
                 a ? "no object named SM_Prop_Dwarf_Table_Small_01" : "no navigation agent");
    return;
  }
  // The position is read once, so the agent does not follow a table that moves later.
  a->SetDestination(table->transform()->position());
}

engine::Routine NPCNavMeshTest::GetHit(int damage, engine::Vector3 attackPoint, float delay, bool needRagdoll) {
  (void)damage;
  (void)attackPoint;
  (void)delay;
  (void)needRagdoll;
  // Makes this a coroutine that ends at once, so callers can start it and wait for it like any
  // other hit.
  co_return;
}

void NPCNavMeshTest::Reflect(engine::TypeBuilder<NPCNavMeshTest>& t) { t.Field("agent", &NPCNavMeshTest::agent); }

void NPCHumanoid::Reflect(engine::TypeBuilder<NPCHumanoid>& t) {
  using H = NPCHumanoid;
  t.Field("equipParentCategory", &H::equipParentCategory)
      .Field("equipParent", &H::equipParent)
      .Field("playerAnimator", &H::playerAnimator);
}

void Shoot::Awake() { _camera = GetComponent<engine::Camera>(); }

void Shoot::Update() {
  // Handled before the release, so a press and release within one frame still measures from this
  // press.
  if (engine::Input::GetMouseButtonDown(0)) _timeMouseButtonDown = engine::Time::time();
  if (!engine::Input::GetMouseButtonUp(0)) return;
  engine::Camera* cam = _camera.Get();
  if (!cam) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::mousePosition()), hit)) return;
  // Looks up through the parents, so a collider on a limb counts as its humanoid.
  if (!hit.collider || !hit.collider->gameObject()->GetComponentInParent<NPCHumanoid>()) return;
  // Read and left unused: the force of the shot was never built.
  const float held = engine::Time::time() - _timeMouseButtonDown;
  const engine::Vector3 from = cam->transform()->position();
  (void)held;
  (void)from;
}

void Shoot::Reflect(engine::TypeBuilder<Shoot>& t) {
  t.Field("_maximumForce", &Shoot::_maximumForce).Field("_camera", &Shoot::_camera);
}

}  // namespace game
