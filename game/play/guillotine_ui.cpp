/*
 * Links the panel's buttons to the guillotine and to the item system. Init has to run first, since
 * it supplies the record that DeleteItem passes on and the guillotine that Apply forwards to; each
 * handler checks its own link and copes when it is absent.
 */
#include "game/play/guillotine_ui.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "game/equipment/equipment_controller_extensions.h"
#include "game/equipment/equipment_system.h"
#include "game/npc/turn_to_camera.h"
#include "game/play/guliotine.h"

namespace game {

void GuillotineUI::Init(std::shared_ptr<EquipmentPassport> _passport, Guliotine* _guliotine) {
  passport = std::move(_passport);
  guliotine = _guliotine;
  mainCamera = engine::Camera::main();
  Show(false);
}

void GuillotineUI::Apply() {
  if (Guliotine* g = guliotine.Get()) g->Apply();
}

void GuillotineUI::DeleteItem() {
  EquipmentSystem* sys = EquipmentSystem::Instance.Get();
  EquipmentControllerExtensions* ext = sys ? sys->equipmentControllerExt.Get() : nullptr;
  if (ext && passport) ext->DestroyItem(passport);
  else engine::Log::Error("GuillotineUI: no item system or record, the guillotine is not deleted");
  // The panel is hidden even when the deletion could not be requested.
  Show(false);
}

void GuillotineUI::Show(bool show) {
  if (engine::GameObject* panel = content.Get()) panel->SetActive(show);
}

void GuillotineUI::Update() {
  // Turning is limited to one frame per kTurnToCameraFrames: with a value of 5 it would happen on
  // frames 1, 6 and 11.
  if (engine::Time::frameCount() % kTurnToCameraFrames == 1) TurnToCamera(transform(), mainCamera.Get());
}

void GuillotineUI::Reflect(engine::TypeBuilder<GuillotineUI>& t) {
  using U = GuillotineUI;
  t.Field("mainCamera", &U::mainCamera)
      .Field("content", &U::content)
      .Field("guliotine", &U::guliotine)
      .Method("Apply", &U::Apply)
      .Method("DeleteItem", &U::DeleteItem)
      .Method("Show", &U::Show);
}

}  // namespace game
