/*
 * Keeps a row of icons for active NPC records and moves the camera rig to an NPC when its icon is
 * tapped. Equipment events drive the list while the component is enabled: a change event can add
 * an icon, a destroy event removes one. Each icon calls back into SetPosition with its own record.
 */
#include "game/ui/npc_list_view.h"

#include <algorithm>
#include <string>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/ui/npc_list_element_ui.h"

namespace game {

using namespace engine;

void NPCListView::OnEnable() {
  EventFollowerEquipment::onEquipmentChange.Add(this, &NPCListView::OnEquipmentChange);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Add(this, &NPCListView::OnEquipmentDestroyNetwork);
}

void NPCListView::OnDisable() {
  EventFollowerEquipment::onEquipmentChange.Remove(this, &NPCListView::OnEquipmentChange);
  EquipmentControllerExtensions::onEquipmentDestroyNetwork.Remove(this, &NPCListView::OnEquipmentDestroyNetwork);
}

void NPCListView::OnEquipmentChange(PassportPtr pass) {
  // Level2 adds no icons, while removal in the destroy handler works in every scene.
  if (SceneLoader* loader = SceneLoader::Instance.Get(); loader && loader->currScene == SceneNames::Level2) return;
  if (!pass || pass->equipmentCategory != EquipmentCategory::NPC || !pass->eqSer.isActive) return;
  // Change events can repeat for one record; comparing pointers keeps it to a single icon, yet
  // lets two NPCs of the same type have one each.
  if (std::find(npcList.begin(), npcList.end(), pass) != npcList.end()) return;
  std::shared_ptr<Template> iconTemplate = npcListElementUI.Get();
  if (!iconTemplate) {
    Log::Error("NPCListView: no icon template; {} gets no icon", pass->GetName());
    return;
  }
  // The record enters npcList only after the icon component is found, so a failed build can be
  // tried again at the next event.
  GameObject* go = Instantiate(iconTemplate, content.Get());
  NPCListElementUI* icon = go ? go->GetComponent<NPCListElementUI>() : nullptr;
  if (!icon) {
    Log::Error("NPCListView: the icon template has no NPCListElementUI");
    if (go) Object::Destroy(go);
    return;
  }
  // Named after the item type ("VosselYellowIcon"), so a scripted tap can pick a row by path; not
  // the bare type name, which finds the NPC itself.
  go->SetName(std::string(ToString(pass->equipmentType)) + "Icon");
  npcList.push_back(pass);
  Ref<NPCListView> self = this;
  icon->Init(pass, [self](PassportPtr p) {
    if (NPCListView* v = self.Get()) v->SetPosition(std::move(p));
  });
  npcListElements.emplace_back(icon);
}

void NPCListView::OnEquipmentDestroyNetwork(PassportPtr pass) {
  if (!pass || pass->equipmentCategory != EquipmentCategory::NPC) return;
  auto it = std::find_if(npcListElements.begin(), npcListElements.end(), [&](const Ref<NPCListElementUI>& e) {
    const NPCListElementUI* icon = e.Get();
    return icon && icon->passport == pass;
  });
  if (it == npcListElements.end()) return;
  GameObject* go = it->Get()->gameObject();
  // Hidden at once, without relying on when the destruction takes effect.
  go->SetActive(false);
  Object::Destroy(go);
  npcListElements.erase(it);
}

void NPCListView::ClearView() {
  for (const auto& e : npcListElements)
    if (NPCListElementUI* icon = e.Get()) {
      icon->gameObject()->SetActive(false);
      Object::Destroy(icon->gameObject());
    }
  npcListElements.clear();
  npcList.clear();
}

void NPCListView::SetPosition(PassportPtr pass) {
  GameManager* hub = GameManager::Instance.Get();
  if (!hub || !pass) return;
  GameObject* npc = pass->gO.Get();
  // Tested before control is released, so a tap on an NPC without an object leaves the player's
  // current control alone.
  if (!npc) {
    Log::Warning("NPCListView: {} has no real object to fly to", pass->GetName());
    return;
  }
  if (GameManager::isUnderControl)
    if (UICanvasControllerInp* c = hub->uiCanvasControllerInp.Get()) c->SetControlNPC(false);
  Component* rig = hub->cameraRig.Get();
  if (!rig) {
    Log::Error("NPCListView: the hub has no camera rig");
    return;
  }
  // The offset is added in world axes and the rotation is fixed, so the view is the same whichever
  // way the NPC faces.
  rig->transform()->SetPosition(npc->transform()->position() + kRigOffset);
  rig->transform()->SetRotation(Quaternion::Euler(kRigEuler));
}

void NPCListView::Reflect(TypeBuilder<NPCListView>& t) {
  t.Field("content", &NPCListView::content).Field("npcListElementUI", &NPCListView::npcListElementUI);
}

}  // namespace game
