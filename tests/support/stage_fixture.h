#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/loader_equipment.h"
#include "game/ui/lucky_spin_view.h"
#include "game/ui/stage_view.h"
#include "game/ui/victory_view.h"
#include "game/ui/ui_view.h"

namespace game::test {

/// Every view the registry opens, in order, while it lives.
class OpenedViews {
 public:
  explicit OpenedViews(UIView* views) : views_(views) {
    token_ = UIView::onSimpleViewOpened.AddListener([this](bool open) {
      if (open && views_) list.push_back(views_->currentView);
    });
  }
  ~OpenedViews() { UIView::onSimpleViewOpened.RemoveListener(token_); }
  OpenedViews(const OpenedViews&) = delete;
  OpenedViews& operator=(const OpenedViews&) = delete;

  int Count(EquipViewTypes type) const { return static_cast<int>(std::count(list.begin(), list.end(), type)); }

  std::vector<EquipViewTypes> list;

 private:
  UIView* views_;
  int token_ = 0;
};

/// The panels a stage opens (victory, defeat, stage list, lucky spin), registered under the registry.
inline void AddStagePanels(UIView* views) {
  using engine::GameObject;
  for (EquipViewTypes type : {EquipViewTypes::Victory, EquipViewTypes::Defeat}) {
    auto* panel = GameObject::Create(std::string(ToString(type)), views->transform())->AddComponent<VictoryView>();
    panel->type = type;
  }
  GameObject::Create("Stages", views->transform())->AddComponent<StageView>();
  GameObject::Create("LuckySpin", views->transform())->AddComponent<LuckySpinView>();
  views->onStart();
}

/// Swaps the catalogue record of `type` for a copy whose body is an empty template, so a stage test can
/// make many of them without their NPC bodies; the copy is returned.
inline std::shared_ptr<EquipmentPassport> LightRecord(LoaderEquipment* loader, EquipmentType type) {
  for (auto& p : loader->eqRes)
    if (p && p->equipmentType == type) {
      p = p->Clone();
      p->prefab.SetPath("Templates/Dwarf_Table");
      return p;
    }
  return nullptr;
}

/// A live item of the catalogue record, in the level's scene container; its real object, or none.
inline engine::GameObject* MakeItem(LoaderEquipment* loader, EquipmentType type) {
  std::shared_ptr<EquipmentPassport> record;
  for (auto& p : loader->eqRes)
    if (p && p->equipmentType == type) record = p;
  engine::GameObject* container = loader->sceneContainer.Get();
  if (!record || !container) return nullptr;
  engine::GameObject* vo = loader->CreateEquipment(record, true, container->transform(), true);
  auto* eq = vo ? vo->GetComponent<Equipment>() : nullptr;
  return eq && eq->equipment ? eq->equipment->gO.Get() : nullptr;
}

}  // namespace game::test
