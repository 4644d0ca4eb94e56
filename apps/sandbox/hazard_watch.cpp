/*
 * Reduces each live bomb and guillotine in the scene's registry to a small state number and logs
 * when it moves on. Look compares that number with the one kept in told_ under the item's id. The
 * map is rebuilt on each full pass, so an item that has left the scene is forgotten.
 */
#include "apps/sandbox/hazard_watch.h"

#include "apps/sandbox/npc_watch.h"

#include "engine/core/core.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/play/explosive.h"
#include "game/play/guliotine.h"

namespace sandbox {

using engine::Log;

void HazardWatch::Look() {
  game::EnvObjectManager* reg = game::EnvObjectManager::Instance.Get();
  if (!reg) return;
  std::map<std::string, int> now;
  for (const auto& p : reg->scenePassports) {
    engine::GameObject* real = p ? p->gO.Get() : nullptr;
    // An object already asked to be destroyed may still be registered; it is treated as gone.
    if (!real || real->isDestroyRequested()) continue;
    const std::string& id = p->eqSer.id;
    const auto was = told_.find(id);
    const std::string name = ItemName(*p);
    const engine::Vector3 at = real->transform()->position();
    if (const auto* bomb = real->GetComponent<game::Explosive>()) {
      // The tests run in order: clipIndex 1 means blasted whatever the rest says; otherwise a set
      // isActivate or a missing passport means 0, and only a cleared isActivate with a passport
      // counts as burning.
      const int state = bomb->clipIndex == 1 ? 2 : bomb->isActivate || !bomb->passport ? 0 : 1;
      // A bomb without an entry counts as unlit, so one first seen burning is told too. Going from
      // 0 straight to 2 gives only the blast line.
      if (state == 1 && (was == told_.end() || was->second < 1))
        Log::Info("sandbox: {}'s fuse burns at ({:.1f}, {:.1f}): three beeps, then the blast", name, at.x, at.z);
      if (state == 2 && (was == told_.end() || was->second < 2)) {
        std::string caught;
        for (const auto& npc : bomb->npcCollider)
          if (const game::NPCController* n = npc.Get(); n && n->pass) caught += (caught.empty() ? "" : ", ") + ItemName(*n->pass);
        Log::Info("sandbox: {} blasts at ({:.1f}, {:.1f}), catching {}", name, at.x, at.z,
                  caught.empty() ? "nobody" : caught);
      }
      now[id] = state;
    } else if (const auto* blade = real->GetComponent<game::Guliotine>()) {
      using S = game::Guliotine::GuliotineState;
      const int state = static_cast<int>(blade->state);
      const game::NPCController* held = blade->npcController.Get();
      const std::string victim = held && held->pass ? ItemName(*held->pass) : "nobody";
      // Unlike a bomb, a guillotine seen for the first time is stored without a line, whatever its
      // state.
      if (was != told_.end() && was->second != state) {
        if (blade->state == S::Loaded) Log::Info("sandbox: {} takes {} onto its bench", name, victim);
        if (blade->state == S::Pushed) Log::Info("sandbox: {}'s blade drops on {}", name, victim);
        if (blade->state == S::Ready) Log::Info("sandbox: {}'s blade is up again", name);
      }
      now[id] = state;
    }
  }
  // Replaces the map only after the loop, since the iterators taken from told_ are used throughout
  // it.
  told_ = std::move(now);
}

}  // namespace sandbox
