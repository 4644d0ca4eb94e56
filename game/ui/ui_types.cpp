/*
 * Enters the view enum and the interface components into the engine's type registry under their
 * text names. It makes no objects and keeps no state of its own; what it adds lives in the
 * registry.
 */
#include "game/ui/ui_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/ui/arm_help.h"
#include "game/ui/bottom_inventory.h"
#include "game/ui/bottom_inventory_item_ui.h"
#include "game/ui/gold_manager.h"
#include "game/ui/inventory_category_btn.h"
#include "game/ui/inventory_item_ui.h"
#include "game/ui/inventory_view.h"
#include "game/ui/lucky_spin_view.h"
#include "game/ui/npc_list_view.h"
#include "game/ui/panel_view.h"
#include "game/ui/shop_item_ui.h"
#include "game/ui/shop_left_button_ui.h"
#include "game/ui/shop_view.h"
#include "game/ui/spin_item_ui.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"
#include "game/ui/victory_view.h"

namespace game {

void RegisterUiTypes() {
  using engine::TypeRegistry;
  using V = EquipViewTypes;
  // The pairs are written by hand, so a new view type needs an entry here as well as a case in its
  // ToString; the two spell the names alike.
  TypeRegistry::RegisterEnum<V>("EquipViewTypes",
                                {{"None", V::None}, {"PersonalView", V::PersonalView}, {"Shop", V::Shop},
                                 {"BuyerShop", V::BuyerShop}, {"Inventory", V::Inventory}, {"Victory", V::Victory},
                                 {"LuckySpin", V::LuckySpin}, {"BottomInventory", V::BottomInventory},
                                 {"Offer", V::Offer}, {"Stages", V::Stages}, {"Defeat", V::Defeat}});
  // Nothing ties the string to the template argument: renaming a class changes one and not the
  // other, and the compiler accepts the mismatch. A component left out of this list compiles just
  // as well, so a new one has to be added by hand.
  TypeRegistry::Register<UIView>("UIView");
  TypeRegistry::Register<UI_Controller>("UI_Controller");
  TypeRegistry::Register<ArmHelp>("ArmHelp");
  TypeRegistry::Register<InventoryView>("InventoryView");
  TypeRegistry::Register<InventoryCategoryBtn>("InventoryCategoryBtn");
  TypeRegistry::Register<InventoryItemUI>("InventoryItemUI");
  TypeRegistry::Register<ShopView>("ShopView");
  TypeRegistry::Register<ShopItemUI>("ShopItemUI");
  TypeRegistry::Register<ShopLeftButtonUI>("ShopLeftButtonUI");
  TypeRegistry::Register<VictoryView>("VictoryView");
  TypeRegistry::Register<LuckySpinView>("LuckySpinView");
  TypeRegistry::Register<SpinItemUI>("SpinItemUI");
  TypeRegistry::Register<BottomInventory>("BottomInventory");
  TypeRegistry::Register<BottomInventoryItemUI>("BottomInventoryItemUI");
  TypeRegistry::Register<StageView>("StageView");
  TypeRegistry::Register<OfferUI>("OfferUI");
  TypeRegistry::Register<NPCListView>("NPCListView");
  TypeRegistry::Register<GoldManager>("GoldManager");
}

}  // namespace game
