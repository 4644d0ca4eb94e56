#include "game/play/get_point.h"

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "game/services/f_analytics.h"

namespace game {

void GetPoint::Start() {
  // A marker without a shape gets a unit box, so a shot can still find it.
  if (!GetComponent<engine::Collider>()) gameObject()->AddComponent<engine::BoxCollider>();
}

void GetPoint::OnCollisionEnter(const engine::Collision&) {
  if (isHit) return;
  isHit = true;
  if (FAnalytics* analytics = FAnalytics::Instance.Get()) analytics->LogEvent("HIT_" + gameObject()->name(), "", "");
}

void GetPoint::Reflect(engine::TypeBuilder<GetPoint>& t) { t.Field("isHit", &GetPoint::isHit); }

}  // namespace game
