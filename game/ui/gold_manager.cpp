/*
 * Turns item creations and NPC deaths into pending gold. Both events reach the same handler, which
 * raises the record's count, prices that count with GoldFor and adds the result to the static
 * total. The counts belong to one manager, while the total is shared by the whole process.
 */
#include "game/ui/gold_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/equipment/equipment_passport.h"
#include "game/equipment/loader_equipment.h"
#include "game/npc/npc_controller.h"

namespace game {

using namespace engine;

namespace {

constexpr float kMinGold = 10.0f;
constexpr float kGoldDivider = 25.0f;
constexpr float kFreeItemGold = 4.0f;
constexpr int64_t kGoldPerGem = 100;

}  // namespace

// Gold price wins over gem price, and the amount grows with the count. A price of 500 gold counted
// a third time gives 500 / 25 * 3 = 60; 2 gems counted once give 200 / 25 = 8, raised to the
// minimum of 10.
int GoldManager::GoldFor(const EquipmentPassport& pass, int count) {
  const float n = static_cast<float>(count);
  float v;
  if (pass.priceGold > 0)
    v = (static_cast<float>(pass.priceGold) / kGoldDivider) * n;
  else if (pass.priceGems > 0)
    v = (static_cast<float>(static_cast<int64_t>(pass.priceGems) * kGoldPerGem) / kGoldDivider) * n;
  else
    v = kFreeItemGold * n;
  if (v < kMinGold) v = kMinGold;
  // Past the int range the cast is undefined; such an amount is held at the limit.
  if (v >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

void GoldManager::AddPending(int amount) {
  // The sum is taken in 64 bits so that it cannot overflow before the clamp; a negative amount
  // stops at 0.
  const int64_t sum = static_cast<int64_t>(lastGoldValue) + amount;
  lastGoldValue = static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

void GoldManager::OnEnable() {
  LoaderEquipment::onEquipmentInit.Add(this, &GoldManager::OnEquipmentChange);
  NPCController::onNPCDead.Add(this, &GoldManager::OnEquipmentChange);
}

void GoldManager::OnDisable() {
  LoaderEquipment::onEquipmentInit.Remove(this, &GoldManager::OnEquipmentChange);
  NPCController::onNPCDead.Remove(this, &GoldManager::OnEquipmentChange);
}

void GoldManager::OnEquipmentChange(PassportPtr pass) {
  if (!pass) return;
  // Expired keys are swept only when the map reaches the threshold, which then moves to twice the
  // survivors: 50 left make the next sweep wait for 100 entries.
  if (CreatedPass.size() >= pruneAt) {
    std::erase_if(CreatedPass, [](const auto& entry) { return entry.first.expired(); });
    pruneAt = std::max<size_t>(64, CreatedPass.size() * 2);
  }
  // A first-time record starts at 0 here and is priced with 1, the lowest count GoldFor expects.
  int& n = CreatedPass[pass];
  if (n < std::numeric_limits<int>::max()) ++n;
  AddPending(GoldFor(*pass, n));
}

int GoldManager::CountOf(const PassportPtr& pass) const {
  auto it = CreatedPass.find(pass);
  return it == CreatedPass.end() ? 0 : it->second;
}

}  // namespace game
