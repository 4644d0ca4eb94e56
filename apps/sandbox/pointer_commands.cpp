#include "apps/sandbox/pointer_commands.h"

#include <optional>

#include "engine/core/core.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/env_object_manager.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/game_manager.h"
#include "game/play/ray_cast.h"

namespace sandbox {

using engine::GameObject;
using engine::Log;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The newest live item of a type in the level, by its catalogue name.
GameObject* NewestLive(const std::string& type) {
  game::EnvObjectManager* reg = game::EnvObjectManager::Instance.Get();
  if (!reg) return nullptr;
  for (auto it = reg->scenePassports.rbegin(); it != reg->scenePassports.rend(); ++it) {
    const auto& p = *it;
    GameObject* real = p ? p->gO.Get() : nullptr;
    if (real && !real->isDestroyRequested() && real->activeInHierarchy() && game::ToString(p->equipmentType) == type)
      return real;
  }
  return nullptr;
}

// The first descendant named `name`, depth first.
Transform* Named(Transform* root, const std::string& name) {
  Transform* found = nullptr;
  root->VisitDepthFirst([&](Transform* t) {
    if (!found && t->gameObject()->name() == name) found = t;
  });
  return found;
}

// Where a finger goes to press an object (or its part): the centre of what it looks like.
std::optional<Vector3> PressPoint(GameObject* go, const std::string& part) {
  Transform* t = part.empty() ? go->transform() : Named(go->transform(), part);
  if (!t) return std::nullopt;
  if (part.empty())
    if (auto* c = go->GetComponent<engine::Collider>()) return c->bounds().center;
  return t->position();
}

// A world point as the main camera shows it; none behind the camera.
std::optional<Vector2> OnScreen(Vector3 world) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return std::nullopt;
  const Vector3 s = cam->WorldToScreenPoint(world);
  if (s.z <= 0) return std::nullopt;
  return Vector2(s.x, s.y);
}

// A ground point under (x, z), by the game's own height query; none without ground or a hub.
std::optional<Vector3> Ground(float x, float z) {
  game::GameManager* hub = game::GameManager::Instance.Get();
  const game::RayCast* heights = hub ? hub->RayCast.Get() : nullptr;
  const float y = heights ? heights->GetHeight(x, z) : game::RayCast::kNoGround;
  if (y == game::RayCast::kNoGround) return std::nullopt;
  return Vector3(x, y, z);
}

// The screen centre of an interface object, through its canvas's camera when it is in the world.
std::optional<Vector2> ButtonOnScreen(Transform* t) {
  auto* rt = t->gameObject()->GetComponent<engine::RectTransform>();
  if (!rt) return std::nullopt;
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  engine::Canvas* canvas = t->gameObject()->GetComponentInParent<engine::Canvas>();
  if (!canvas) return std::nullopt;
  const bool overlay = canvas->rootCanvas()->renderMode() == engine::RenderMode::ScreenSpaceOverlay;
  if (overlay) return Vector2(centre.x, centre.y);
  return OnScreen(centre);
}

std::string What(const ItemCommand& cmd) { return cmd.part.empty() ? cmd.type : cmd.type + "'s " + cmd.part; }

}  // namespace

void RunPointerCommand(const ItemCommand& cmd, engine::ScriptedInput& session, int frame) {
  GameObject* go = NewestLive(cmd.type);
  // An interface object of the level or the base scene is found under its root object by name.
  if (!go && cmd.action == "tapButton") go = GameObject::Find(cmd.type);
  if (!go) {
    Log::Warning("sandbox: frame {}: no live {} to {}", frame, cmd.type, cmd.action);
    return;
  }
  if (cmd.action == "tapButton") {
    Transform* button = go->transform()->Find(cmd.button);
    std::optional<Vector2> at = button ? ButtonOnScreen(button) : std::nullopt;
    if (!at) {
      Log::Warning("sandbox: frame {}: no button {} on screen under {}", frame, cmd.button, cmd.type);
      return;
    }
    session.AddTap(frame, 0, *at);
    Log::Info("sandbox: a finger taps {}'s {} at ({:.0f}, {:.0f})", cmd.type, cmd.button, at->x, at->y);
    return;
  }
  const std::optional<Vector3> press = PressPoint(go, cmd.part);
  const std::optional<Vector2> from = press ? OnScreen(*press) : std::nullopt;
  if (!from) {
    Log::Warning("sandbox: frame {}: {} is not on screen", frame, What(cmd));
    return;
  }
  if (cmd.action == "tap") {
    session.AddTap(frame, 0, *from);
    Log::Info("sandbox: a finger taps {} at ({:.0f}, {:.0f})", What(cmd), from->x, from->y);
    return;
  }
  std::optional<Vector3> end;
  std::string endName;
  if (cmd.to) {
    end = Ground(cmd.to->x, cmd.to->z);
    endName = fmt::format("({:.1f}, {:.1f})", cmd.to->x, cmd.to->z);
  } else if (GameObject* onto = NewestLive(cmd.onto)) {
    end = PressPoint(onto, cmd.ontoPart);
    endName = cmd.ontoPart.empty() ? cmd.onto : cmd.onto + "'s " + cmd.ontoPart;
  }
  const std::optional<Vector2> to = end ? OnScreen(*end) : std::nullopt;
  if (!to) {
    Log::Warning("sandbox: frame {}: the end of the drag of {} is not on screen", frame, What(cmd));
    return;
  }
  session.AddDrag(frame, 0, *from, *to, cmd.hold, cmd.steps);
  Log::Info("sandbox: a finger presses {} at ({:.0f}, {:.0f}), holds {} frames and drags it over {} frames to {}",
            What(cmd), from->x, from->y, cmd.hold, cmd.steps, endName);
}

}  // namespace sandbox
