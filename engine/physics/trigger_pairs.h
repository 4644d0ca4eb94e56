#pragma once

// Internal to engine_physics: the narrow phase of pairs with a trigger.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace engine::detail {

/// Installs, on a dispatcher, a narrow phase for pairs where one object is a trigger
/// (CF_NO_CONTACT_RESPONSE) that tests the pair again only once the two objects have moved or turned
/// relative to each other since the last test. Whether a trigger overlaps something can change no other
/// way: a new shape or layer puts the object back into the world, which makes the pair anew. A trigger
/// carried along with what it overlaps (a character's trigger around its own ragdoll) so costs nothing.
class TriggerPairs {
 public:
  TriggerPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
  ~TriggerPairs();
  TriggerPairs(const TriggerPairs&) = delete;
  TriggerPairs& operator=(const TriggerPairs&) = delete;

  /// Relative movement under which a trigger pair keeps its last result, in metres (and, for the
  /// rotation matrix entries, about as many radians).
  static constexpr btScalar kTolerance = btScalar(1e-4);

 private:
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs_;
};

}  // namespace engine::detail
