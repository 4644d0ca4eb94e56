/*
 * Polls the live game objects and compares them with what the previous look stored, logging only
 * the differences. Look is a row of independent blocks, for the loading screen, waves, stage,
 * crystals and gold. A block whose object cannot be found is skipped and keeps its stored state.
 * In each block the comparison comes before the store, an order the change detection depends on.
 */
#include "apps/sandbox/stage_watch.h"

#include "apps/sandbox/npc_watch.h"
#include "engine/core/core.h"
#include "engine/ui/text.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/player_info.h"
#include "game/npc/npc_static_target.h"
#include "game/play/level2.h"
#include "game/play/zombie_waves.h"
#include "game/ui/gold_manager.h"

namespace sandbox {

using engine::Log;

void StageWatch::Look() {
  const float now = engine::Time::time();
  if (engine::GameObject* screen = engine::GameObject::Find("LoadingScreen")) {
    engine::Transform* content = screen->transform()->Find("Content");
    const bool shown = content && content->gameObject()->activeInHierarchy();
    // A missing content node or label gives an empty text rather than ending the look.
    engine::Transform* label = content ? content->Find("preloader_txt") : nullptr;
    const auto* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
    const std::string said = text ? text->text() : "";
    // Set only on the step from hidden to shown, while loading_ still holds the previous look's
    // state, so a change of text does not restart the timing.
    if (shown && !loading_) loadingSince_ = now;
    if (shown && (!loading_ || said != loadingText_))
      Log::Info("sandbox: the loading screen {} \"{}\"", loading_ ? "now reads" : "comes up:", said);
    if (!shown && loading_) Log::Info("sandbox: the loading screen goes after {:.2f} s", now - loadingSince_);
    loading_ = shown;
    loadingText_ = said;
  }
  game::GameManager* hub = game::GameManager::Instance.Get();
  if (const game::ZombieWaves* waves = hub ? hub->zombieWaves.Get() : nullptr) {
    // A counter going 3, 0, 1 is silent at 0 and told again at 1, because the count is stored
    // below even when nothing is logged.
    if (waves->isPlaying && waves->waveCount != waveCount_ && waves->waveCount > 0) {
      std::map<std::string, int> kinds;
      // Counts the new enemies by type name; the map's ordering makes the line read the same for
      // the same set, such as "2 A, 1 B".
      for (const auto& p : waves->newEnemies)
        if (p) ++kinds[std::string(game::ToString(p->equipmentType))];
      std::string brought;
      for (const auto& [kind, n] : kinds) brought += (brought.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
      Log::Info("sandbox: wave {} of {} at {:.2f} s: {}", waves->waveCount, waves->WaveTotal(), engine::Time::time(),
                brought.empty() ? "nobody (six still stand)" : brought);
    }
    waveCount_ = waves->waveCount;
  }
  if (const game::Level2* stage = hub ? hub->level2.Get() : nullptr) {
    // Both flags must hold, so a stage that is marked playing but not yet initialised does not
    // count as begun.
    const bool playing = stage->isInit && stage->isPlaying;
    if (playing && !playing_)
      Log::Info("sandbox: the crystal-defence stage begins at {:.2f} s{}", engine::Time::time(),
                stage->person ? ", the player steering " + ItemName(*stage->person) : "");
    if (!playing && playing_) Log::Info("sandbox: the crystal-defence stage ends at {:.2f} s", engine::Time::time());
    playing_ = playing;
  }
  if (game::EnvObjectManager* reg = game::EnvObjectManager::Instance.Get()) {
    // Built afresh on each look, so a crystal no longer in the scene drops out. One seen for the
    // first time is recorded without a line, as there is no earlier health to compare.
    std::map<std::string, int> now;
    for (const auto& p : reg->scenePassports) {
      engine::GameObject* real = p ? p->gO.Get() : nullptr;
      const auto* crystal = real ? real->GetComponent<game::NPCStaticTarget>() : nullptr;
      // Passports without a live object, a static target or its passport are not crystals to
      // report.
      if (!crystal || !crystal->pass) continue;
      const int health = crystal->pass->eqSer.healthAmount;
      const auto was = crystals_.find(p->eqSer.id);
      if (was != crystals_.end() && was->second != health)
        Log::Info("sandbox: the crystal has {} of {} health{}", health, crystal->pass->eqSer.maxHealth,
                  crystal->pass->eqSer.isDead ? ": it is destroyed" : "");
      now[p->eqSer.id] = health;
    }
    crystals_ = std::move(now);
  }
  const game::PlatformSDK* sdk = game::PlatformSDK::Instance.Get();
  if (const game::PlayerInfo* player = sdk ? sdk->PlayerInfo.get() : nullptr) {
    // The initial -1 means no amount has been read yet, so the gold the player starts with is
    // taken silently. After that 100 becoming 150 gives one line, and so does a decrease.
    if (gold_ >= 0 && player->Gold() != gold_)
      Log::Info("sandbox: the player's gold goes from {} to {} ({} pending left)", gold_, player->Gold(),
                game::GoldManager::lastGoldValue);
    gold_ = player->Gold();
  }
}

}  // namespace sandbox
