#include "game/ui/ui_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/ui/arm_help.h"
#include "game/ui/inventory_view.h"
#include "game/ui/npc_list_view.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"

namespace game {

void UI_Controller::Reflect(engine::TypeBuilder<UI_Controller>& t) {
  t.Field("closeBtn", &UI_Controller::closeBtn).Field("_armHelp", &UI_Controller::_armHelp);
}

void RegisterUiTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<UIView>("UIView");
  TypeRegistry::Register<UI_Controller>("UI_Controller");
  TypeRegistry::Register<ArmHelp>("ArmHelp");
  TypeRegistry::Register<InventoryView>("InventoryView");
  TypeRegistry::Register<NPCListView>("NPCListView");
}

}  // namespace game
