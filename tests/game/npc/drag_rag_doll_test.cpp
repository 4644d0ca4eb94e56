// Dragging by touch on shipped NPCs and items: the press/hold/release machine, the NPC hanging from the
// attach point's joint, carried items handed to an NPC, and the presses that must grab nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/core/layers.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/input/scripted_input.h"
#include "engine/kits/procedural_ragdoll/dummy_root_marker.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/equipment/env_object_manager.h"
#include "game/kit/character_ragdoll_physics.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/dragging_attach_point.h"
#include "game/npc/npc_controller_ui.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::Vector3;
using State = DragRagDoll::DraggingState;

/// Touch events handed to the input layer at the next frame.
struct Finger : engine::InputSource {
  std::vector<engine::InputEvent> next;
  void Poll(int, std::vector<engine::InputEvent>& out) override {
    out.insert(out.end(), next.begin(), next.end());
    next.clear();
  }
};

/// An acting body that counts how often its panel is opened and closed.
struct PanelProbe : InitProbe {
  int shown = 0, hidden = 0;
  void ShowUIControls(bool show) override { ++(show ? shown : hidden); }
};

struct Dragging : NpcLevel {
  std::shared_ptr<Finger> finger = std::make_shared<Finger>();
  engine::Camera* camera = nullptr;
  DragRagDoll* drag = nullptr;
  engine::Vector2 fingerAt;

  void SetUp() override {
    NpcLevel::SetUp();
    engine::TypeRegistry::Register<PanelProbe>("PanelProbe");
    engine::InputSystem::SetSource(finger);
    // The controller on its camera, made the way content makes it: set up before it wakes.
    GameObject* go = GameObject::Create("DragCamera");
    go->SetActive(false);
    go->transform()->SetPosition({0, 6, -10});
    go->transform()->LookAt(Vector3{0, 1, 0});
    camera = go->AddComponent<engine::Camera>();
    drag = go->AddComponent<DragRagDoll>();
    drag->AttachGO = engine::AssetRef<engine::Template>(
        engine::Resources::Load<engine::Template>("Templates/DragAttachPoint"), "Templates/DragAttachPoint");
    go->SetActive(true);
    ASSERT_NE(drag->_draggingAttachPoint.Get(), nullptr);
    hub->DragRagDoll = drag;
    drag->Init();
  }

  void Touch(engine::InputEventType type, engine::Vector2 at) {
    engine::InputEvent e;
    e.type = type;
    e.fingerId = 0;
    e.position = at;
    fingerAt = at;
    finger->next.push_back(e);
    Frames(1);
  }
  engine::Vector2 Screen(Vector3 world) const {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Down(Vector3 world) { Touch(engine::InputEventType::TouchBegin, Screen(world)); }
  void MoveTo(Vector3 world) { Touch(engine::InputEventType::TouchMove, Screen(world)); }
  void Up() { Touch(engine::InputEventType::TouchEnd, fingerAt); }

  /// Where the carry step holds things for the finger at `world`: 7 units before the ground, toward the camera.
  Vector3 CarryPoint(Vector3 world) const {
    const engine::Vector2 s = Screen(world);
    const engine::Ray ray = camera->ScreenPointToRay({s.x, s.y, 0});
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast(ray, hit, 100, engine::LayerMask::GetMask({"Default"})));
    return hit.point - (hit.point - ray.origin).normalized() * 7.0f;
  }

  /// A settled NPC whose chest is under the finger at its returned point.
  NPCController* Npc(float x, Vector3* chest = nullptr) {
    NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, x, 0);
    Frames(3);
    if (chest) *chest = {x, 1.1f, 0};
    return npc;
  }

  /// A catalogue item lying at rest at (x, z); the returned point is on its collider.
  Ptr Item(EquipmentType type, float x, float z, Vector3* on) {
    Ptr item = Spawn(type);
    GameObject* go = item->gO.Get();
    go->transform()->SetPosition({x, 0.3f, z});
    Frames(30);
    *on = go->GetComponentInChildren<engine::Collider>()->bounds().center;
    return item;
  }

  /// An acting body of `type`'s record on "NonNPC" at `at`, a 1 m box.
  Ptr Probe(EquipmentType type, Vector3 at) {
    auto tmpl = engine::Template::Parse(
        R"({"name": "Panel", "layer": "NonNPC", "components": [{"type": "PanelProbe"},
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})", "probe");
    Ptr record = Catalogue(type)->Clone();
    record->prefab = engine::AssetRef<engine::Template>(tmpl, "Tests/Panel");
    record->eqSer.isActive = true;
    Ptr item = Spawn(record);
    item->gO->transform()->SetPosition(at);
    Frames(1);
    return item;
  }

  engine::Joint* AttachJoint() const { return drag->_draggingAttachPoint->gameObject()->GetComponent<engine::Joint>(); }
  static bool PanelOpen(NPCController* npc) { return npc->npcControllerUi->content->activeSelf(); }
};

// A press on an NPC waits to tell a tap from a hold: a release within 0.2 s opens the panel, a release
// between 0.2 and 0.3 s does nothing, and a hold of 0.3 s hangs the body from the joint at the pressed
// dummy bone until the release, which lets it go and sets the NPC to Idle with its links kinematic.
TEST_F(Dragging, PressingAnNpcTapsOrDragsByHowLongItIsHeld) {
  const struct {
    float holdSeconds;
    bool panel, dragged;
  } cases[] = {{0.1f, true, false}, {0.25f, false, false}, {0.5f, false, true}};
  float x = -2;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.holdSeconds << " s");
    Vector3 chest;
    NPCController* npc = Npc(x, &chest);
    x += 2;
    npc->ShowUIControls(false);
    Down(chest);
    ASSERT_EQ(drag->currentDraggingState, State::StartDragNPC);
    EXPECT_EQ(drag->grabbedPassport, npc->pass);
    EXPECT_EQ(drag->npcController.Get(), npc);
    Seconds(c.holdSeconds - 1.0f / 60);
    EXPECT_EQ(npc->npcStatus == NPCStatus::Dragging, c.dragged);
    engine::Joint* joint = AttachJoint();
    if (c.dragged) {
      EXPECT_EQ(drag->currentDraggingState, State::DraggingObject);
      ASSERT_NE(joint->connectedBody(), nullptr);
      engine::DummyRootMarker* marker = engine::DummyRootMarker::FindFrom(joint->connectedBody()->transform());
      ASSERT_NE(marker, nullptr);
      EXPECT_EQ(marker->owner.Get(), npc);
      EXPECT_EQ(drag->GrabbedGO.Get(), drag->_draggingAttachPoint->gameObject());
    }
    Up();
    Frames(1);
    EXPECT_EQ(drag->currentDraggingState, State::None);
    EXPECT_EQ(PanelOpen(npc), c.panel);
    if (c.dragged) {
      EXPECT_EQ(npc->npcStatus, NPCStatus::Idle);
      EXPECT_EQ(joint->connectedBody(), nullptr);
      for (const RagdollLink& link : npc->npcRagdollDismember->characterRagdollPhysics->links) {
        if (link.Rigidbody) {
          EXPECT_TRUE(link.Rigidbody->isKinematic());
        }
      }
    } else {
      EXPECT_NE(npc->npcStatus, NPCStatus::Dragging);
    }
  }
}

// A dragged NPC hangs from the pressed point: carried across the level, the pressed bone follows the
// finger and stays close to it.
TEST_F(Dragging, ADraggedNpcHangsFromThePressedBoneAndFollows) {
  Vector3 chest;
  NPCController* npc = Npc(0, &chest);
  Down(chest);
  Seconds(0.4f);
  ASSERT_EQ(drag->currentDraggingState, State::DraggingObject);
  engine::Joint* joint = AttachJoint();
  ASSERT_NE(joint->connectedBody(), nullptr);
  const Vector3 target = CarryPoint({3, 0, 2});
  ASSERT_GT(Vector3::Distance(chest, target), 3.0f);
  MoveTo({3, 0, 2});
  engine::Transform* attach = drag->_draggingAttachPoint->transform();
  EXPECT_LT(Vector3::Distance(attach->position(), target), 1e-3f);
  Seconds(1);
  engine::Rigidbody* bone = joint->connectedBody();
  const float gap = Vector3::Distance(bone->transform()->TransformPoint(joint->connectedAnchor()), target);
  RecordProperty("pressedBoneGapAfter1s", std::to_string(gap));
  EXPECT_LT(gap, 0.25f);
  // Hanging: the feet are well below the held point.
  float lowest = target.y;
  for (engine::Rigidbody* limb : npc->ragdollKit->LimbBodies()) lowest = std::min(lowest, limb->position().y);
  EXPECT_LT(lowest, target.y - 0.4f);
  RecordProperty("pressedBone", bone->gameObject()->name());
  EXPECT_EQ(npc->npcStatus, NPCStatus::Dragging);
  Up();
}

// A scripted drag carries an item 7 units before the ground under the finger; the release lets it fall
// at 9.8 straight down.
TEST_F(Dragging, AScriptedDragCarriesAnItemAndTheReleaseDropsIt) {
  Vector3 on;
  Ptr sword = Item(EquipmentType::Sword_Small_03, 2, -2, &on);
  const engine::Vector2 from = Screen(on), to = Screen({-2, 0, 3});
  const int start = world.time().frameCount + 1;
  auto script = engine::ScriptedInput::Parse(
      fmt::format(R"({{"events": [{{"type": "drag", "frame": {}, "x": {}, "y": {}, "toX": {}, "toY": {},
                      "hold": 5, "frames": 20}}]}})",
                  start, from.x, from.y, to.x, to.y),
      "drag");
  ASSERT_NE(script, nullptr);
  engine::InputSystem::SetSource(script);
  engine::Rigidbody* body = sword->gO->GetComponent<engine::Rigidbody>();
  bool released = false;
  for (int i = 0; i < 40 && !released; ++i) {
    const State before = drag->currentDraggingState;
    Frames(1);
    if (before == State::DraggingObject && drag->currentDraggingState == State::None) {
      released = true;
      EXPECT_LT(Vector3::Distance(sword->gO->transform()->position(), CarryPoint({-2, 0, 3})), 0.05f);
      EXPECT_EQ(body->velocity(), Vector3(0, -9.8f, 0));
    }
  }
  EXPECT_TRUE(released);
  EXPECT_EQ(drag->grabbedPassport, sword);
}

// An item carried over an NPC goes into its hand only when the NPC holds its category: then it loses
// its body and the drag ends at the end of that frame with the finger still down; a refused item stays
// carried with its body.
TEST_F(Dragging, ACarriedItemOverAnNpcArmsItOnlyWhenTheCategoryFits) {
  const struct {
    EquipmentType item;
    bool taken;
  } cases[] = {{EquipmentType::Sword_Small_03, true}, {EquipmentType::SM_Wep_Grenade_01, false}};
  float x = -2;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.item));
    Vector3 chest, on;
    NPCController* npc = Npc(x, &chest);
    Ptr hand = npc->currentEquipment;
    Ptr item = Item(c.item, x + 1, -4, &on);
    x += 3;
    Down(on);
    ASSERT_EQ(drag->currentDraggingState, State::DraggingObject);
    MoveTo(chest);
    Frames(1);
    EXPECT_EQ(npc->currentEquipment, c.taken ? item : hand);
    EXPECT_EQ(item->gO->GetComponent<engine::Rigidbody>() == nullptr, c.taken);
    EXPECT_EQ(drag->currentDraggingState, c.taken ? State::None : State::DraggingObject);
    Up();
    Frames(1);
  }
}

// Two handovers in one frame hand the item over once: a second NPC hit in the same frame gets nothing,
// and offering an NPC the item it already holds keeps the item.
TEST_F(Dragging, AnItemIsHandedOverOnceAFrame) {
  NPCController* first = Npc(-1);
  NPCController* second = Npc(1);
  Vector3 on;
  Ptr sword = Item(EquipmentType::Sword_Small_03, 0, -4, &on);
  Down(on);
  ASSERT_EQ(drag->currentDraggingState, State::DraggingObject);
  Ptr secondHand = second->currentEquipment;
  drag->ChangeState(State::ApplyWeapon, first->pass);
  drag->ChangeState(State::ApplyWeapon, second->pass);
  EXPECT_EQ(first->currentEquipment, sword);
  EXPECT_EQ(second->currentEquipment, secondHand);
  EXPECT_FALSE(first->SetCurrentEquipment(sword));
  Frames(2);
  EXPECT_TRUE(sword->gO);
  EXPECT_EQ(first->currentEquipment, sword);
  EXPECT_EQ(drag->currentDraggingState, State::None);
}

// A press on the ground grabs nothing and closes the panels of the living NPCs; a dead NPC's stays.
TEST_F(Dragging, APressOnEmptyGroundClosesTheLivingNpcsPanels) {
  NPCController* living = Npc(-2);
  NPCController* dead = Npc(2);
  living->ShowUIControls(true);
  dead->ShowUIControls(true);
  dead->pass->eqSer.isDead = true;
  Down({0, 0, 6});
  EXPECT_EQ(drag->currentDraggingState, State::None);
  EXPECT_EQ(drag->grabbedPassport, nullptr);
  EXPECT_FALSE(PanelOpen(living));
  EXPECT_TRUE(PanelOpen(dead));
}

// A press over the interface, with an NPC under player control, or on a collider that carries no record
// grabs nothing; the faulty press is logged and the next frame works.
TEST_F(Dragging, PressesThatGrabNothing) {
  Vector3 chest, on;
  NPCController* npc = Npc(0, &chest);
  Ptr sword = Item(EquipmentType::Sword_Small_03, 2, -3, &on);
  {
    SCOPED_TRACE("over the interface");
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::RectTransform* canvas = engine::RectTransform::Create("Overlay");
    canvas->gameObject()->AddComponent<engine::Canvas>();
    canvas->gameObject()->SetLayer(engine::LayerMask::NameToLayer("UI"));
    engine::RectTransform* cover = engine::RectTransform::Create("Cover", canvas);
    cover->SetAnchors({0, 0}, {1, 1});
    cover->SetSizeDelta({0, 0});
    cover->gameObject()->SetLayer(engine::LayerMask::NameToLayer("UI"));
    cover->gameObject()->AddComponent<engine::Graphic>();
    Frames(1);
    EXPECT_TRUE(drag->IsPointerOverUIElement());
    Down(chest);
    Seconds(0.5f);
    EXPECT_EQ(drag->currentDraggingState, State::None);
    EXPECT_NE(npc->npcStatus, NPCStatus::Dragging);
    Up();
    engine::Object::DestroyImmediate(canvas->gameObject());
  }
  {
    SCOPED_TRACE("under player control");
    GameManager::isUnderControl = true;
    Down(on);
    EXPECT_EQ(drag->currentDraggingState, State::None);
    Up();
    GameManager::isUnderControl = false;
  }
  {
    SCOPED_TRACE("a draggable without a record");
    GameObject* bare = GameObject::Create("Bare");
    bare->SetLayer(engine::LayerMask::NameToLayer("Draggable"));
    bare->transform()->SetPosition({-2, 0.5f, -3});
    bare->AddComponent<engine::BoxCollider>();
    Frames(1);
    engine::LogCapture log;
    Down({-2, 0.5f, -3});
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "DragRagdoll Exception"), 1);
    EXPECT_EQ(drag->currentDraggingState, State::None);
    Up();
    Down(on);
    EXPECT_EQ(drag->currentDraggingState, State::DraggingObject);
    EXPECT_EQ(drag->grabbedPassport, sword);
    Up();
  }
}

// An NPC-category body with no NPC controller waits for the hold too: a tap opens its panel and it does
// not follow afterwards; a hold carries the whole object.
TEST_F(Dragging, AnNpcCategoryObjectIsTappedOrCarriedWhole) {
  const struct {
    float holdSeconds;
    int shown;
    bool carried;
  } cases[] = {{0.1f, 1, false}, {0.5f, 0, true}};
  float x = -2;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.holdSeconds << " s");
    const Vector3 at{x, 0.5f, 0};
    x += 3;
    Ptr probe = Probe(EquipmentType::BikerQuibbet, at);
    auto* panel = probe->gO->GetComponent<PanelProbe>();
    Down(at);
    EXPECT_EQ(drag->currentDraggingState, State::StartDragNPC);
    Seconds(c.holdSeconds - 1.0f / 60);
    MoveTo({0, 0, 3});
    const Vector3 carried = probe->gO->transform()->position();
    Up();
    Seconds(0.5f);
    EXPECT_EQ(panel->shown, c.shown);
    EXPECT_EQ(Vector3::Distance(carried, CarryPoint({0, 0, 3})) < 1e-3f, c.carried);
    EXPECT_EQ(Vector3::Distance(probe->gO->transform()->position(), at) < 1e-3f, !c.carried);
    EXPECT_EQ(drag->currentDraggingState, State::None);
  }
}

// With an NPC's dummy in front of an object on "NonNPC", the object behind is what gets grabbed, and the
// NPC is never dragged.
TEST_F(Dragging, AnObjectOnNonNpcBehindAnNpcWins) {
  Vector3 chest;
  NPCController* npc = Npc(0, &chest);
  const Vector3 behind = chest + (chest - camera->transform()->position()).normalized() * 2.0f;
  Ptr crab = Probe(EquipmentType::CrabQuibbet, behind);
  Down(chest);
  EXPECT_EQ(drag->currentDraggingState, State::DraggingObject);
  EXPECT_EQ(drag->grabbedPassport, crab);
  Seconds(0.5f);
  EXPECT_NE(npc->npcStatus, NPCStatus::Dragging);
  EXPECT_EQ(AttachJoint()->connectedBody(), nullptr);
  Up();
}

}  // namespace
}  // namespace game::test
