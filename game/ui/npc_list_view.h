#pragma once

#include "engine/core/core.h"
#include "game/services/not_built.h"

namespace game {

/// The list of live NPCs. Not built yet.
class NPCListView : public engine::Behaviour {
 public:
  void ClearView() { NotBuilt("NPCListView::ClearView"); }
};

}  // namespace game
