/*
 * Holds the rules for moving, stacking, creating and using up items, and for finding targets.
 * Items live in containers (pocket, backpack, person) that are tied together twice: by the parent
 * id in each record and by the virtual objects' hierarchy, which GetEquipmentsFromContainer brings
 * into line before it answers. Most queries build on that method, and free space is capacity less
 * the live children. Changes update the record first and then its objects, and many end with
 * onEquipmentChange, to which Equipment components listen.
 */
#include "game/equipment/equipment_controller_extensions.h"

#include <algorithm>

#include "game/equipment/counters.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_data.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/i_eq_init.h"
#include "game/equipment/loader_equipment.h"
#include "game/services/localization_manager.h"

namespace game {

using namespace engine;

namespace {

// Null while there is no system. The container helpers below pass that null on, so their callers
// have to allow for a missing container.
EquipmentSystem* System() { return EquipmentSystem::Instance.Get(); }

EquipmentControllerExtensions::PassportPtr Pocket() { return System() ? System()->pocket : nullptr; }
EquipmentControllerExtensions::PassportPtr Backpack() { return System() ? System()->backpack : nullptr; }
EquipmentControllerExtensions::PassportPtr Person() { return System() ? System()->person : nullptr; }

// Children already marked for destruction are left out, so their slots count as free at once. A
// container without a virtual object counts as holding nothing.
int ChildCount(const EquipmentPassport& p) {
  GameObject* go = p.virtualGO.Get();
  if (!go) return 0;
  int n = 0;
  for (Transform* c : go->transform()->children())
    if (!c->gameObject()->isDestroyRequested()) ++n;
  return n;
}

// An amount of 0 counts as one piece.
int Pieces(int amount) { return amount == 0 ? 1 : amount; }

}  // namespace

// More than a read: children found under the container's virtual object get its id as their parent
// and are registered if they were not yet. The result is a separate list, so callers can destroy
// items while walking it.
EquipmentControllerExtensions::PassportList EquipmentControllerExtensions::GetEquipmentsFromContainer(
    const PassportPtr& passport) {
  PassportList out;
  if (!passport) return out;
  GameObject* vo = passport->virtualGO.Get();
  // A backpack shows its contents only while its virtual object sits directly under a person's;
  // otherwise the list is empty.
  if (passport->equipmentType == EquipmentType::BackPack) {
    Transform* parent = vo ? vo->transform()->parent() : nullptr;
    Equipment* pe = parent ? parent->gameObject()->GetComponent<Equipment>() : nullptr;
    if (!pe || !pe->equipment || pe->equipment->equipmentType != EquipmentType::Person) return out;
  }
  EnvObjectManager* reg = EnvObjectManager::Instance.Get();
  if (!reg) return out;
  if (vo)
    for (Transform* child : vo->transform()->children()) {
      Equipment* e = child->gameObject()->GetComponent<Equipment>();
      if (!e || !e->equipment) continue;
      // The hierarchy wins over the stored id. Without this, the search by parent id below would
      // miss an item that was moved only in the scene.
      e->equipment->eqSer.parentStr = passport->eqSer.id;
      reg->AddPassport(e->equipment);
    }
  // Also finds records that name this container but have no object under it. The order is that of
  // registration, not of the children. Entries are not checked for null because AddPassport
  // refuses null.
  for (const PassportPtr& p : reg->scenePassports)
    if (p->eqSer.parentStr == passport->eqSer.id) out.push_back(p);
  return out;
}

// Hands out the first catalogue record of the type itself, not a copy, so it has to be cloned
// before anything in it is changed.
EquipmentControllerExtensions::PassportPtr EquipmentControllerExtensions::GetEquipmentByType(
    EquipmentType type) const {
  LoaderEquipment* loader = System() ? System()->loaderEquipment.Get() : nullptr;
  if (!loader) return nullptr;
  for (const PassportPtr& p : loader->eqRes)
    if (p && p->equipmentType == type) return p;
  return nullptr;
}

// The argument is compared with each record's own id: given an item's parent id, this returns the
// container.
EquipmentControllerExtensions::PassportPtr EquipmentControllerExtensions::GetEquipmentFromSceneById(
    const std::string& parentStr) const {
  EnvObjectManager* reg = EnvObjectManager::Instance.Get();
  if (!reg) return nullptr;
  for (const PassportPtr& p : reg->scenePassports)
    if (p->eqSer.id == parentStr) return p;
  return nullptr;
}

// Pocket first, then backpack, then what the person wears. DecreaseItem uses items up in this
// order. Without a pocket the result is empty, whatever the others hold.
EquipmentControllerExtensions::PassportList EquipmentControllerExtensions::GetAllPlayerEquipments() {
  PassportList out;
  PassportPtr pocket = Pocket();
  if (!pocket) return out;
  PassportList a = GetEquipmentsFromContainer(pocket);
  out.insert(out.end(), a.begin(), a.end());
  if (PassportPtr backpack = Backpack()) {
    PassportList b = GetEquipmentsFromContainer(backpack);
    out.insert(out.end(), b.begin(), b.end());
  }
  if (PassportPtr person = Person()) {
    PassportList c = GetEquipmentsFromContainer(person);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Counts slots, not pieces: a pocket of 8 with 5 items and a full backpack give 3 + 0 = 3.
int EquipmentControllerExtensions::CheckPlayerFreeSpace() const {
  int free = GetContainerAvailCapacity(Pocket());
  if (PassportPtr b = Backpack()) free += GetContainerAvailCapacity(b);
  return free;
}

int EquipmentControllerExtensions::GetContainerAvailCapacity(const PassportPtr& passport) const {
  if (!passport) return 0;
  // Goes negative when a container holds more than its capacity, so callers test against zero with
  // an inequality.
  return passport->eqSer.capacity - ChildCount(*passport);
}

// Adds up amounts, not stacks: stacks of 3 and 4 give 7. Items held directly by the person are not
// included.
int EquipmentControllerExtensions::GetItemCount(EquipmentType equipmentType) {
  int sum = 0;
  for (const PassportPtr& c : {Pocket(), Backpack()}) {
    if (!c) continue;
    for (const PassportPtr& p : GetEquipmentsFromContainer(c))
      if (p->equipmentType == equipmentType) sum = AddSaturating(sum, p->eqSer.amount);
  }
  return sum;
}

void EquipmentControllerExtensions::LockEquipment(const PassportPtr& passport, bool isLocked) {
  if (!passport) return;
  passport->eqSer.isLocked = isLocked;
  onEquipmentChange.Invoke(passport);
}

// All checks come before the first write, so a refused move leaves the record and its object as
// they were. The scene and the person take items without a capacity limit.
bool EquipmentControllerExtensions::ChangeParent(const PassportPtr& passport, const PassportPtr& destParent,
                                                 bool showNotEnoughMessage) {
  bool ok = passport && destParent;
  if (ok && destParent->equipmentType != EquipmentType::Scene && destParent->equipmentType != EquipmentType::Person) {
    if (GetContainerAvailCapacity(destParent) <= 0) ok = false;
    if (destParent->equipmentType == EquipmentType::BackPack && !Backpack()) ok = false;
  }
  if (!ok) {
    if (showNotEnoughMessage) ShowTip("6");
    return false;
  }
  // Putting a backpack on the person makes it the system's current one, which Backpack() returns
  // from then on, including for the listeners called below.
  if (passport->equipmentType == EquipmentType::BackPack && destParent == Person() && System())
    System()->backpack = passport;
  // The order value is kept only for items on the person.
  if (destParent->equipmentType != EquipmentType::Person) passport->eqSer.order = 0;
  passport->eqSer.parentStr = destParent->eqSer.id;
  GameObject* vo = passport->virtualGO.Get();
  GameObject* dest = destParent->virtualGO.Get();
  if (vo && dest) vo->transform()->SetParent(dest->transform(), false);
  // Comes after the object has moved, because things containers count their children on this event
  // and the one just emptied has to find none.
  onEquipmentChange.Invoke(passport);
  return true;
}

// Takes the record off the registry and tells the network listeners before the objects are
// destroyed. The real object is destroyed only for a record marked active, the virtual one
// whenever it exists.
void EquipmentControllerExtensions::DestroyItem(const PassportPtr& pass) {
  if (!pass) return;
  if (EnvObjectManager* reg = EnvObjectManager::Instance.Get()) reg->RemovePassport(pass);
  onEquipmentDestroyNetwork.Invoke(pass);
  if (pass->eqSer.isActive)
    if (GameObject* go = pass->gO.Get()) Object::Destroy(go);
  if (GameObject* vo = pass->virtualGO.Get()) Object::Destroy(vo);
}

EquipmentControllerExtensions::PassportPtr EquipmentControllerExtensions::GetDestCombineItem(
    const PassportPtr& _equipmentPassport) {
  if (!_equipmentPassport || _equipmentPassport->canCombine) return nullptr;
  auto find = [&](const PassportPtr& container) -> PassportPtr {
    if (!container) return nullptr;
    // Room for a single piece is enough here, as CraftOrCreateEquipment adds exactly one to the
    // stack it gets.
    for (const PassportPtr& p : GetEquipmentsFromContainer(container))
      if (p->equipmentType == _equipmentPassport->equipmentType && p->eqSer.amount < kStackLimit) return p;
    return nullptr;
  };
  if (PassportPtr p = find(Pocket())) return p;
  return find(Backpack());
}

// Adds one piece to a stack with room, or else creates a new item in the pocket or, if that is
// full, the backpack. Returns the record that now holds the piece, or null when there is no space
// or creation failed.
EquipmentControllerExtensions::PassportPtr EquipmentControllerExtensions::CraftOrCreateEquipment(
    const PassportPtr& _equipmentPassport) {
  if (!_equipmentPassport) return nullptr;
  if (PassportPtr target = GetDestCombineItem(_equipmentPassport)) {
    target->eqSer.amount = AddSaturating(target->eqSer.amount, 1);
    onEquipmentChange.Invoke(target);
    return target;
  }
  PassportPtr pocket = Pocket(), backpack = Backpack();
  bool pocketFree = GetContainerAvailCapacity(pocket) > 0;
  bool backpackFree = backpack && GetContainerAvailCapacity(backpack) > 0;
  if (!pocketFree && !backpackFree) {
    ShowTip("7");
    return nullptr;
  }
  PassportPtr container = pocketFree ? pocket : backpack;
  // The caller's record (often a catalogue record) stays as it was.
  PassportPtr record = _equipmentPassport->Clone();
  record->eqSer.parentStr = container->eqSer.id;
  // Writes out the rule that an amount of 0 means one piece, so sums over amounts count the new
  // item.
  if (record->eqSer.amount == 0) record->eqSer.amount = 1;
  LoaderEquipment* loader = System() ? System()->loaderEquipment.Get() : nullptr;
  GameObject* dest = container->virtualGO.Get();
  if (!loader || !dest) return nullptr;
  GameObject* made = loader->CreateEquipment(record, false, dest->transform(), true);
  Equipment* e = made ? made->GetComponent<Equipment>() : nullptr;
  // The live record is read from the created object, and is null if that object carries no
  // Equipment.
  return e ? e->equipment : nullptr;
}

// Uses up pieces stack by stack. Taking 5 from stacks of 3 and 4 destroys the first, leaves 5 - 3
// = 2 to take and reduces the second to 2. The player must hold enough beforehand: if the stacks
// run out, those already used are gone and the caller gets no result to tell it so.
void EquipmentControllerExtensions::DecreaseItem(int count, EquipmentType eqType, const PassportPtr& pass) {
  PassportList candidates;
  // A given record that covers the whole count is the only one touched; with less in it, all the
  // player's items are considered instead. The type check in the loop applies to it too.
  if (pass && pass->eqSer.amount >= count)
    candidates.push_back(pass);
  else
    candidates = GetAllPlayerEquipments();
  for (const PassportPtr& p : candidates) {
    if (p->equipmentType != eqType) continue;
    if (p->eqSer.amount >= count) {
      // An exact match destroys the item, since a stack left at 0 would count as one piece
      // elsewhere.
      if (p->eqSer.amount == count) {
        DestroyItem(p);
      } else {
        p->eqSer.amount -= count;
        onEquipmentChange.Invoke(p);
      }
      return;
    }
    count = SubtractSaturating(count, p->eqSer.amount);
    DestroyItem(p);
  }
}

void EquipmentControllerExtensions::ChangeItemPosition(const PassportPtr& pass, Vector3 position) {
  if (!pass) return;
  pass->eqSer.pos = position;
  if (GameObject* go = pass->gO.Get()) go->transform()->SetPosition(position);
  onEquipmentChange.Invoke(pass);
}

// Looks for a stack that can take the whole amount; a pick-up is never split. If the limit were
// 10, 7 + 3 would fit and 7 + 4 would not. The item itself is skipped, as it may already lie in
// the container searched.
EquipmentControllerExtensions::PassportPtr EquipmentControllerExtensions::FindPickUpStack(const PassportPtr& pass) {
  auto findStack = [&](const PassportPtr& container) -> PassportPtr {
    if (!container) return nullptr;
    for (const PassportPtr& p : GetEquipmentsFromContainer(container))
      if (p != pass && p->equipmentType == pass->equipmentType &&
          AddSaturating(Pieces(p->eqSer.amount), Pieces(pass->eqSer.amount)) <= kStackLimit)
        return p;
    return nullptr;
  };
  PassportPtr stack = findStack(Pocket());
  return stack ? stack : findStack(Backpack());
}

// Tests the same places as PickUpEquipment: a stack, the pocket, then the backpack. The two have
// to stay in step for the answer to hold.
bool EquipmentControllerExtensions::CanPickUpEquipment(const PassportPtr& pass) {
  if (!pass) return false;
  if (FindPickUpStack(pass)) return true;
  if (PassportPtr pocket = Pocket(); pocket && GetContainerAvailCapacity(pocket) > 0) return true;
  PassportPtr backpack = Backpack();
  return backpack && GetContainerAvailCapacity(backpack) > 0;
}

void EquipmentControllerExtensions::PickUpEquipment(const PassportPtr& pass) {
  if (!pass) return;
  if (PassportPtr stack = FindPickUpStack(pass)) {
    // Both sides go through Pieces, so amounts of 0 and 2 merge to 3.
    stack->eqSer.amount = AddSaturating(Pieces(stack->eqSer.amount), Pieces(pass->eqSer.amount));
    DestroyItem(pass);
    return;
  }
  // Only the second attempt may show the message, so a full pocket stays silent while the backpack
  // has room. A missing backpack fails as a null destination and shows it too.
  if (!ChangeParent(pass, Pocket(), false)) ChangeParent(pass, Backpack(), true);
}

Transform* EquipmentControllerExtensions::FindTarget(const PassportPtr& pass, bool findAlly) {
  std::vector<Transform*> all = FindAllTargets(pass, findAlly);
  return all.empty() ? nullptr : all.front();
}

// Lists targets from nearest to farthest. Enemies look for humans and others, and everything else
// looks for enemies. The searcher needs a real object, whose position the distances are measured
// from.
std::vector<Transform*> EquipmentControllerExtensions::FindAllTargets(const PassportPtr& pass, bool findAlly) {
  std::vector<Transform*> out;
  GameObject* self = pass ? pass->gO.Get() : nullptr;
  EnvObjectManager* reg = EnvObjectManager::Instance.Get();
  if (!self || !reg) return out;
  std::vector<EquipmentType> wanted;
  auto append = [&wanted](EquipmentCategory c) {
    if (const auto* types = EquipmentData::TypesOf(c)) wanted.insert(wanted.end(), types->begin(), types->end());
  };
  if (EquipmentData::Contains(EquipmentCategory::Enemies, pass->equipmentType)) {
    append(EquipmentCategory::Humans);
    append(EquipmentCategory::Others);
  } else {
    append(EquipmentCategory::Enemies);
  }
  auto pick = [&](auto&& typeOk) {
    std::vector<PassportPtr> found;
    for (const PassportPtr& p : reg->scenePassports)
      if (p != pass && p->gO.Get() && typeOk(p->equipmentType)) found.push_back(p);
    return found;
  };
  std::vector<PassportPtr> candidates =
      pick([&](EquipmentType t) { return std::find(wanted.begin(), wanted.end(), t) != wanted.end(); });
  // Allies are considered only when no wanted type is present at all. Dead candidates are dropped
  // later, so a scene with only dead enemies yields an empty list and not the allies.
  if (candidates.empty() && findAlly)
    candidates = pick([](EquipmentType t) { return EquipmentData::Contains(EquipmentCategory::NPC, t); });
  struct Scored {
    Transform* t;
    float d;
  };
  std::vector<Scored> scored;
  Vector3 from = self->transform()->position();
  for (const PassportPtr& p : candidates) {
    GameObject* go = p->gO.Get();
    IEqInit* init = go->GetComponent<IEqInit>();
    if (!init) continue;
    std::shared_ptr<EquipmentPassport> reported = init->GetPassport();
    // An object that reports no record is treated as alive and stays a target.
    if (reported && reported->eqSer.isDead) continue;
    scored.push_back({go->transform(), Vector3::Distance(go->transform()->position(), from)});
  }
  // Stable, so targets at equal distance keep their registry order and FindTarget does not switch
  // between them from call to call.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.d < b.d; });
  for (const Scored& s : scored) out.push_back(s.t);
  return out;
}

// Does nothing when there is no hub or popup manager, so the item rules above also work without an
// interface.
void EquipmentControllerExtensions::ShowTip(const char* key) {
  GameManager* hub = GameManager::Instance.Get();
  PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
  if (!popups) return;
  auto info = popups->Build(PopupType::MiddleTip);
  info->AddTitle(LocalizationManager::Localize(key));
  popups->Add(info);
}

}  // namespace game
