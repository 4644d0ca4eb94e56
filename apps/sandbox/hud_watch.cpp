/*
 * Reads the interface objects by their paths in the scene and logs when what they show differs
 * from the last call. Look handles the tutorial hand, the NPC list and the money display in turn,
 * then hands over to LookAtClimbers, which follows the climbing moves of live NPCs by item id.
 * Texts and rows are compared as finished strings, so one changed part gives one new line with the
 * whole content.
 */
#include "apps/sandbox/hud_watch.h"

#include "apps/sandbox/npc_watch.h"
#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/ui/text.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_controller.h"
#include "game/play/comp_character_controller.h"

namespace sandbox {

using engine::GameObject;
using engine::Log;
using engine::Transform;

namespace {

// A missing root, child or text component gives an empty string, which Look takes for a display
// that is not there. A Text is preferred to a RichText on the same object.
std::string TextAt(const char* root, const char* path) {
  GameObject* go = GameObject::Find(root);
  Transform* t = go ? go->transform()->Find(path) : nullptr;
  if (!t) return {};
  if (auto* text = t->gameObject()->GetComponent<engine::Text>()) return text->text();
  auto* rich = t->gameObject()->GetComponent<engine::RichText>();
  return rich ? rich->text() : std::string();
}

/// The climbing move a base layer plays, or empty.
std::string MoveOf(engine::Animator* animator) {
  // Only layer 0 is asked, and a state outside these four counts as no move.
  if (!animator) return {};
  for (const char* move : {"StepUp", "Vault", "ClimbUp", "StandToFreeHang"})
    if (animator->GetCurrentAnimatorStateInfo(0).IsName(move)) return move;
  return {};
}

}  // namespace

void HudWatch::Look() {
  const float now = engine::Time::time();
  GameObject* hud = GameObject::Find("Canvas");
  Transform* hand = hud ? hud->transform()->Find("HUD/ArmHelp/Hand") : nullptr;
  // The hand stops itself every 10 s and is started again at once; only a real coming or going is told.
  const bool shown = hand && hand->gameObject()->activeInHierarchy();
  // The time is taken at the first hidden look and then left alone, so the gap is measured from
  // the start of the absence.
  if (shown) goneSince_.reset();
  else if (!goneSince_) goneSince_ = now;
  // Groups as (shown or within the gap) ? (shown or handShown_) : false. Hidden at 10.0 s, the
  // hand still counts as shown at 10.4 s and is told as gone at 10.5 s; one never shown stays
  // untold.
  const bool told = shown || (goneSince_ && now - *goneSince_ < kHandGap) ? shown || handShown_ : false;
  if (told != handShown_)
    Log::Info("sandbox: the tutorial hand {} at {:.2f} s", told ? "points at the fight button" : "goes", now);
  handShown_ = told;

  std::string rows;
  if (GameObject* list = GameObject::Find("GameManager"))
    if (Transform* content = list->transform()->Find("NPCList/Canvas/Content"))
      for (Transform* row : content->children()) {
        if (!row->gameObject()->activeSelf()) continue;
        if (!rows.empty()) rows += ", ";
        rows += row->gameObject()->name();
      }
  // The same word as the initial rows_, so a list that starts out empty gives no line.
  if (rows.empty()) rows = "none";
  if (rows != rows_) Log::Info("sandbox: the NPC list shows {}", rows);
  rows_ = rows;

  const std::string gold = TextAt("Canvas", "HUD/Money/Gold"), gems = TextAt("Canvas", "HUD/Money/Gems");
  const std::string money = gold + " gold, " + gems + " gems";
  if (!gold.empty() && money != money_) Log::Info("sandbox: the money display shows {}", money);
  // While the display is missing the last amount is kept, so its return with the same amount is
  // not told.
  if (!gold.empty()) money_ = money;

  LookAtClimbers();
}

void HudWatch::LookAtClimbers() {
  std::map<std::string, std::string> now;
  for (game::NPCController* npc : LiveNpcs()) {
    auto* climber = npc->GetComponent<game::Tarnwick::Comp_CharacterController>();
    if (!climber || !npc->pass) continue;
    const std::string& id = npc->pass->eqSer.id;
    const std::string move = climber->_climbing ? MoveOf(climber->_animator.Get()) : "";
    // Looked up with count first, because climbing_[id] alone would insert an entry.
    const std::string was = climbing_.count(id) ? climbing_[id] : "";
    if (!move.empty() && move != was)
      Log::Info("sandbox: {} climbs: {} at {:.2f} s", ItemName(*npc->pass), move, engine::Time::time());
    // The end of a climb is seen as a move turning empty; the height told is the NPC's y position
    // in the world, not the height climbed.
    if (move.empty() && !was.empty())
      Log::Info("sandbox: {} stands on top, {:.2f} m up, at {:.2f} s", ItemName(*npc->pass),
                npc->transform()->position().y, engine::Time::time());
    now[id] = move;
  }
  climbing_ = std::move(now);
}

}  // namespace sandbox
