#include "apps/sandbox/npc_watch.h"

#include "engine/core/core.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_enemy.h"

namespace sandbox {

using engine::Log;
using engine::Transform;
using engine::Vector3;
using game::NPCStatus;

namespace {

// An item as the log names it: its type and the start of its id.
std::string ItemName(const game::EquipmentPassport& p) {
  return std::string(game::ToString(p.equipmentType)) + " " + p.eqSer.id.substr(0, 5);
}

// Whatever a target is: the item it belongs to, else the object's name.
std::string TargetName(Transform* t) {
  if (!t) return "nothing";
  engine::GameObject* go = t->gameObject();
  if (auto* eq = go->GetComponentInParent<game::Equipment>(); eq && eq->equipment) return ItemName(*eq->equipment);
  return go->name();
}

}  // namespace

std::vector<game::NPCController*> LiveNpcs() {
  std::vector<game::NPCController*> out;
  game::EnvObjectManager* reg = game::EnvObjectManager::Instance.Get();
  if (!reg) return out;
  for (const auto& p : reg->scenePassports) {
    engine::GameObject* real = p ? p->gO.Get() : nullptr;
    if (real && !real->isDestroyRequested())
      if (auto* npc = real->GetComponent<game::NPCController>()) out.push_back(npc);
  }
  return out;
}

void NpcWatch::Look() {
  std::map<std::string, Told> now;
  for (game::NPCController* npc : LiveNpcs()) {
    if (!npc->pass) continue;
    const std::string name = ItemName(*npc->pass);
    auto found = told_.find(npc->pass->eqSer.id);
    Told was = found != told_.end() ? found->second : Told{};
    Told is = was;

    const game::NPCEnemy* brain = npc->npcEnemy.Get();
    Transform* target = npc->targetToAttack.Get();
    Transform* walkTo = npc->targetToWalk.Get();
    const NPCStatus s = npc->npcStatus;
    is.alert = brain && brain->isInit && brain->alert && target;
    is.hitCount = npc->hitCount;
    if (is.alert) {
      is.doing = s == NPCStatus::GotoTarget || s == NPCStatus::FindTargetToAttack ? Doing::Chases : Doing::Fights;
      is.chased = TargetName(target);
    } else if (s == NPCStatus::GotoTarget && walkTo) {
      is.doing = Doing::Wanders;
      is.wanderTo = walkTo->position();
    } else {
      is.doing = Doing::Stands;
    }

    if (is.alert && !was.alert)
      Log::Info("sandbox: {} spots {} {:.1f} m away", name, is.chased,
                Vector3::Distance(target->position(), npc->transform()->position()));
    if (is.doing == Doing::Chases && (was.doing != Doing::Chases || was.chased != is.chased))
      Log::Info("sandbox: {} chases {}", name, is.chased);
    if (is.hitCount != was.hitCount) Log::Info("sandbox: {} strikes {}", name, TargetName(target));
    if (was.alert && !is.alert) Log::Info("sandbox: {} gives up", name);
    if (is.doing == Doing::Wanders &&
        (was.doing != Doing::Wanders || Vector3::Distance(was.wanderTo, is.wanderTo) > 0.05f))
      Log::Info("sandbox: {} wanders to ({:.1f}, {:.1f})", name, is.wanderTo.x, is.wanderTo.z);
    if (is.doing == Doing::Stands && was.doing != Doing::Stands) Log::Info("sandbox: {} stands", name);
    now[npc->pass->eqSer.id] = is;
  }
  told_ = std::move(now);
}

}  // namespace sandbox
