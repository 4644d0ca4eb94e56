/*
 * Follows the NPCs of the scene from call to call and logs what they do, suffer and lose; its
 * naming helpers and LiveNpcs also serve other watchers. NpcWatch::Look builds a new Told per item
 * id from the previous one, logs the differences, and keeps the dead in a map of their own so that
 * their removal can be told. Parts cut off are queued in pieces_ and reported later. The death
 * event arrives separately through a listener and relies on the deaths Look has recorded.
 */
#include "apps/sandbox/npc_watch.h"

#include <algorithm>
#include <cctype>

#include "engine/core/core.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_enemy.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"

namespace sandbox {

using engine::Log;
using engine::Transform;
using engine::Vector3;
using game::NPCStatus;

// An id shorter than five characters is used whole. Two items of one type may share these five, so
// the maps of what was told use the full id as key.
std::string ItemName(const game::EquipmentPassport& p) {
  return std::string(game::ToString(p.equipmentType)) + " " + p.eqSer.id.substr(0, 5);
}

// "LeftUpperArm" becomes "left upper arm"; the first capital gets no space because `out` is still
// empty. The casts matter, since the character functions are undefined for negative char values.
std::string PartName(const std::string& bone) {
  std::string out;
  for (char c : bone) {
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The parents are searched as well, so a target deep inside an item, such as a bone, is named
// after the item.
std::string TargetName(Transform* t) {
  if (!t) return "nothing";
  engine::GameObject* go = t->gameObject();
  if (auto* eq = go->GetComponentInParent<game::Equipment>(); eq && eq->equipment) return ItemName(*eq->equipment);
  return go->name();
}

namespace {

// The body parts an NPC can lose.
constexpr size_t kParts = 10;
/// Seconds between two wound reports of one NPC.
constexpr float kHurtEvery = 2.0f;

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return out;
}

// Names of the parts an NPC has lost, in its own order.
std::vector<std::string> LostParts(const game::NPCController& npc) {
  // Gives the raw bone names, not the readable ones, because Look compares them with the last list
  // and with the bones again. Until the parts are initialised nothing counts as lost.
  std::vector<std::string> out;
  if (const game::NPCRagdollDismember* parts = npc.npcRagdollDismember.Get(); parts && parts->isInit)
    for (const auto& e : parts->humanBodyBones)
      if (!e.doHave && e.bone) out.push_back(e.bone->gameObject()->name());
  return out;
}

}  // namespace

// The pointers do not keep the NPCs alive, so they are for use within the same look, not for
// storing.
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

// The listener holds `this`, so the destructor has to remove it by its token; otherwise the static
// event would call into a destroyed watcher.
NpcWatch::NpcWatch() {
  deathToken_ = game::NPCController::onNPCDead.AddListener([this](std::shared_ptr<game::EquipmentPassport> p) {
    if (p) OnDeathEvent(p->eqSer.id);
  });
}

NpcWatch::~NpcWatch() { game::NPCController::onNPCDead.RemoveListener(deathToken_); }

void NpcWatch::OnDeathEvent(const std::string& id) {
  auto d = dead_.find(id);
  // Without a recorded death there is no time to count from, so an event that comes before Look
  // has seen the death gives no line.
  if (d == dead_.end()) return;
  const float now = engine::Time::time();
  Log::Info("sandbox: {} gives off its death effect at {:.2f} s, {:.2f} s after its death", d->second.name, now,
            now - d->second.at);
}

void NpcWatch::Look() {
  const float time = engine::Time::time();
  std::map<std::string, Told> now;
  std::map<std::string, Death> stillDead;
  for (game::NPCController* npc : LiveNpcs()) {
    if (!npc->pass) continue;
    const std::string& id = npc->pass->eqSer.id;
    const std::string name = ItemName(*npc->pass);
    const auto found = told_.find(id);
    const Told was = found != told_.end() ? found->second : Told{};
    // Starts as a copy so that what this call does not work out anew, such as the health last told
    // or the state of an absent ragdoll kit, carries over.
    Told is = was;
    is.lost = LostParts(*npc);
    const auto& held = npc->currentEquipment;
    // The Hand type stands for holding nothing. Emptying the hand is stored without a line.
    is.holds = held && held->equipmentType != game::EquipmentType::Hand ? ItemName(*held) : "";
    if (!is.holds.empty() && is.holds != was.holds) Log::Info("sandbox: {} takes {} into its hand", name, is.holds);
    std::vector<std::string> newlyLost;
    for (const std::string& part : is.lost)
      if (std::find(was.lost.begin(), was.lost.end(), part) == was.lost.end()) {
        newlyLost.push_back(PartName(part));
        // Queues the bone with the body and the time of the cut. The parts pointer needs no check,
        // as LostParts returns names only when it is set.
        for (const auto& e : npc->npcRagdollDismember->humanBodyBones)
          if (e.bone && e.bone->gameObject()->name() == part)
            pieces_.push_back({name, PartName(part), e.bone, npc->transform(), time});
      }
    if (!newlyLost.empty())
      Log::Info("sandbox: {} loses {} at {:.2f} s", name,
                newlyLost.size() == kParts ? "every part" : "its " + Listed(newlyLost), time);
    // The dead are still checked for lost parts and held items above, but skip everything about
    // behaviour below. The cause is told once: health at or below 0 comes first, then parts lost
    // so that it cannot get up, otherwise none is named.
    if (npc->pass->eqSer.isDead) {
      auto d = dead_.find(id);
      if (d == dead_.end()) {
        const game::NPCRagdollDismember* parts = npc->npcRagdollDismember.Get();
        const bool wounds = npc->pass->eqSer.healthAmount <= 0;
        const bool limbs = !wounds && parts && parts->isInit && !parts->CanGetUp();
        Log::Info("sandbox: {} dies {}at {:.2f} s", name,
                  wounds ? "of its wounds " : limbs ? "of its lost limbs " : "", time);
        stillDead[id] = {name, time};
      } else {
        // Carries the first time of death on, which both the death effect and the removal count
        // from.
        stillDead[id] = d->second;
      }
      now[id] = is;
      continue;
    }

    const game::NPCEnemy* brain = npc->npcEnemy.Get();
    Transform* target = npc->targetToAttack.Get();
    Transform* walkTo = npc->targetToWalk.Get();
    const NPCStatus s = npc->npcStatus;
    // Being alert needs a target too, so the spotting line below can use `target` without a check.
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
    // Wounds, told at most every 2 s so a burst reads as one line.
    const int health = npc->pass->eqSer.healthAmount;
    // A first value or a rise is taken over silently. While a fall waits for the 2 s to pass, the
    // stored health stays as last told, so losses add up: 90 told at 5.0 s, 80 at 5.5 s and 70 at
    // 6.5 s stay silent, and 7.0 s tells 70 left (-20).
    if (was.health < 0 || health > was.health) {
      is.health = health;
    } else if (health < was.health && time - was.hurtAt >= kHurtEvery) {
      Log::Info("sandbox: {} is hurt at {:.2f} s: {} health left (-{})", name, time, health, was.health - health);
      is.health = health;
      is.hurtAt = time;
    }
    if (was.alert && !is.alert) Log::Info("sandbox: {} gives up", name);
    // A new goal counts only when it lies more than 0.05 from the last one, so a point that barely
    // shifts is not told again.
    if (is.doing == Doing::Wanders &&
        (was.doing != Doing::Wanders || Vector3::Distance(was.wanderTo, is.wanderTo) > 0.05f))
      Log::Info("sandbox: {} wanders to ({:.1f}, {:.1f})", name, is.wanderTo.x, is.wanderTo.z);
    if (is.doing == Doing::Stands && was.doing != Doing::Stands) Log::Info("sandbox: {} stands", name);
    const game::NPCControllerUI* ui = npc->npcControllerUi.Get();
    is.panel = ui && ui->content && ui->content->activeSelf();
    if (is.panel != was.panel) Log::Info("sandbox: {}'s panel {}", name, is.panel ? "opens" : "closes");
    if (const engine::ProceduralRagdoll* kit = npc->ragdollKit.Get()) {
      using engine::RagdollState;
      const RagdollState state = kit->state();
      is.ragdollState = static_cast<int>(state);
      // Other states are stored without a line, so going through one of them and back to FreeFall
      // is told as a new fall.
      if (is.ragdollState != was.ragdollState) {
        if (state == RagdollState::FreeFall) Log::Info("sandbox: {} falls as a ragdoll at {:.2f} s", name, time);
        if (state == RagdollState::GettingUp) Log::Info("sandbox: {} gets up at {:.2f} s", name, time);
      }
    }
    now[id] = is;
  }
  // Compares the old dead with those met in this call, so it has to run before dead_ is replaced
  // at the end.
  for (const auto& [id, death] : dead_)
    if (!stillDead.count(id))
      Log::Info("sandbox: {} is removed at {:.2f} s, {:.2f} s after its death", death.name, time, time - death.at);
  // Cut-off parts are told where they lie a second and a half after the cut, those of one NPC cut in
  // the same moment in one line.
  std::map<std::string, std::vector<Piece>> due;
  // The test also collects: a piece whose time has come is copied into `due` if its bone still
  // exists, and leaves the queue either way.
  std::erase_if(pieces_, [time, &due](const Piece& p) {
    if (time - p.at < 1.5f) return false;
    if (p.bone.Get()) due[p.owner].push_back(p);
    return true;
  });
  for (const auto& [owner, pieces] : due) {
    const Transform* body = pieces.front().body.Get();
    // Measures 0 when the body itself is gone. The bones were found alive just above, so they are
    // used unchecked.
    auto from = [body](const Piece& p) { return body ? Vector3::Distance(p.bone->position(), body->position()) : 0.0f; };
    if (pieces.size() == 1) {
      const Vector3 at = pieces.front().bone->position();
      Log::Info("sandbox: the {} of {} lies apart at ({:.1f}, {:.1f}, {:.1f}), {:.1f} m from the body",
                pieces.front().part, owner, at.x, at.y, at.z, from(pieces.front()));
      continue;
    }
    std::vector<std::string> parts;
    // The starting values lie beyond real distances and heights, so the first piece replaces them.
    float nearest = 1e9f, farthest = 0, highest = -1e9f;
    for (const Piece& p : pieces) {
      parts.push_back(p.part);
      nearest = std::min(nearest, from(p));
      farthest = std::max(farthest, from(p));
      highest = std::max(highest, p.bone->position().y);
    }
    Log::Info("sandbox: the {} of {} lie apart, {:.1f} to {:.1f} m from the body, none higher than {:.1f} m",
              parts.size() == kParts ? "ten parts" : Listed(parts), owner, nearest, farthest, highest);
  }
  told_ = std::move(now);
  dead_ = std::move(stillDead);
}

}  // namespace sandbox
