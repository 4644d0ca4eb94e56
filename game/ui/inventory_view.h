#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The inventory panel. Not built yet.
class InventoryView : public engine::Behaviour {
 public:
  void Show() { NotBuilt("InventoryView::Show"); }
  void CloseView() { NotBuilt("InventoryView::CloseView"); }
};

}  // namespace game
