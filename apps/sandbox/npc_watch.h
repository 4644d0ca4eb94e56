#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {
class EquipmentPassport;
class NPCController;
}

namespace sandbox {

/// An item as the log names it: its type and the start of its id.
std::string ItemName(const game::EquipmentPassport& p);
/// A bone's name as a player says it: "LeftLowerArm" is "left lower arm".
std::string PartName(const std::string& bone);
/// Whatever a target is: the item it belongs to, else the object's name.
std::string TargetName(engine::Transform* t);

/// The live NPCs of the scene registry: items whose real object carries an NPCController.
std::vector<game::NPCController*> LiveNpcs();

/// Tells what each live NPC does as a player would read it, one line per change: where it wanders,
/// that it stands, whom it spots, chases and strikes, when it gives up, which parts it loses and where
/// they fall, when it falls as a ragdoll and gets up, and what it dies of. Quiet while nothing changes.
class NpcWatch {
 public:
  NpcWatch();
  ~NpcWatch();
  NpcWatch(const NpcWatch&) = delete;
  NpcWatch& operator=(const NpcWatch&) = delete;

  /// Looks at every live NPC once; the runner calls it after each frame.
  void Look();

 private:
  enum class Doing { Unknown, Stands, Wanders, Chases, Fights };
  /// What was last told of one NPC.
  struct Told {
    Doing doing = Doing::Unknown;
    engine::Vector3 wanderTo;
    std::string chased;
    bool alert = false;
    int hitCount = 0;
    int ragdollState = 0;
    /// Health last told of (-1: none yet) and when.
    int health = -1;
    float hurtAt = -10;
    bool panel = false;
    /// What it holds, as the log names items (empty: its bare hand or nothing).
    std::string holds;
    /// Names of the body parts already lost.
    std::vector<std::string> lost;
  };
  /// A cut-off part followed until it has fallen.
  struct Piece {
    std::string owner;
    std::string part;
    engine::Ref<engine::Transform> bone;
    engine::Ref<engine::Transform> body;
    float at = 0;
  };
  /// A death being watched until the body is removed.
  struct Death {
    std::string name;
    float at = 0;
  };
  void OnDeathEvent(const std::string& id);

  /// By item id; NPCs that are gone are forgotten.
  std::map<std::string, Told> told_;
  /// By item id, from the moment of death until the body is gone.
  std::map<std::string, Death> dead_;
  std::vector<Piece> pieces_;
  int deathToken_ = 0;
};

}  // namespace sandbox
