// The NPC list of the shipped base scene on the real frame loop: a row per NPC spawned in a sandbox
// level, none for other items or in the crystal stage, rows gone with their NPC (deleted or dead)
// and with the level, and a tap flying the camera rig to its NPC.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/npc/npc_controller.h"
#include "game/ui/npc_list_element_ui.h"
#include "game/ui/npc_list_view.h"
#include "tests/support/level_scene_fixture.h"

using namespace engine;
using namespace game;

namespace {

// Opens a level, spawns items through the level fixture and reads the list back from the children
// of its content box. A row is tied to its NPC by the shared passport: the tests compare the row's
// pointer with the one on the NPC's controller. The list catches up while frames run, so the tests
// play some after a spawn, a removal or a level change before they look.
struct NpcList : game::test::LevelScene {
  NPCListView* list = nullptr;

  void Open(SceneNames scene) {
    ASSERT_NO_FATAL_FAILURE(LoadLevel(scene));
    list = hub->npcListView.Get();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->content.Get(), nullptr);
  }
  // Converts seconds to whole frames at 60 a second, rounding to the nearest: 0.1 s gives 6 frames
  // and 13.5 s gives 810.
  void Seconds(float s) { PlayFrames(static_cast<int>(std::lround(s * 60.0f))); }
  /// The rows on screen, in order.
  std::vector<NPCListElementUI*> Rows() const {
    std::vector<NPCListElementUI*> out;
    Transform* box = list->content.Get();
    for (int i = 0; i < box->childCount(); ++i) {
      GameObject* go = box->GetChild(i)->gameObject();
      // Children without the row component and rows that are switched off are left out, so an
      // empty result does not prove that the box has no children.
      if (auto* row = go->GetComponent<NPCListElementUI>(); row && go->activeSelf()) out.push_back(row);
    }
    return out;
  }
  static std::shared_ptr<EquipmentPassport> RecordOf(GameObject* real) {
    // Gives null for a null object and for an item without an NPC controller, so callers may pass
    // a spawn result unchecked.
    auto* npc = real ? real->GetComponent<NPCController>() : nullptr;
    return npc ? npc->pass : nullptr;
  }
};

TEST_F(NpcList, ARowPerSpawnedNpcOnlyAndNoneTwice) {
  ASSERT_NO_FATAL_FAILURE(Open(SceneNames::Level1));
  ASSERT_TRUE(Rows().empty());
  GameObject* a = SpawnAt(EquipmentType::BikerQuibbet, 0, 0);
  SpawnAt(EquipmentType::Axe, 2, 0);
  GameObject* b = SpawnAt(EquipmentType::VosselYellow, -2, 0);
  Frames(2);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u) << "one row a NPC, none for the axe";
  EXPECT_EQ(rows[0]->passport, RecordOf(a));
  EXPECT_EQ(rows[1]->passport, RecordOf(b));
  EXPECT_EQ(rows[0]->image->sprite(), RecordOf(a)->icon.Get());
  // A row's object is named after the type with "Icon" added. That keeps a search for the plain
  // type name from landing on the row, which the next checks confirm.
  EXPECT_EQ(list->content->Find("VosselYellowIcon"), rows[1]->transform()) << "the path a scripted tap takes";
  ASSERT_NE(GameObject::Find("VosselYellow"), nullptr);
  EXPECT_EQ(GameObject::Find("VosselYellow")->GetComponent<NPCListElementUI>(), nullptr)
      << "the type's own name still finds the item, not its row";
  // More change notices for the same NPC (it moves, it takes an item) add nothing.
  EventFollowerEquipment::onEquipmentChange.Invoke(RecordOf(a));
  EventFollowerEquipment::onEquipmentChange.Invoke(RecordOf(b));
  Frames(1);
  EXPECT_EQ(Rows().size(), 2u);
  // The list's own record is checked beside the visible rows, because an entry added twice need
  // not show up as a second active row.
  EXPECT_EQ(list->npcList.size(), 2u);
}

TEST_F(NpcList, ARowGoesWithItsNpc) {
  const struct {
    const char* how;
    std::function<void(NpcList&, GameObject*)> end;
    float wait;
  } rows[] = {
      {"deleted", [](NpcList& t, GameObject* npc) { t.ext->DestroyItem(RecordOf(npc)); }, 0.1f},
      // Its item is removed 12.5 s after the death.
      {"killed", [](NpcList&, GameObject* npc) {
         auto* c = npc->GetComponent<NPCController>();
         c->StartCoroutine(c->DeathEvent(true));
       }, 13.5f},
  };
  ASSERT_NO_FATAL_FAILURE(Open(SceneNames::Level1));
  // Both cases share one level, so each must end with an empty list. The next pass again expects
  // exactly two rows after its spawns.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.how);
    GameObject* stays = SpawnAt(EquipmentType::BikerQuibbet, 3, 3);
    GameObject* goes = SpawnAt(EquipmentType::VosselYellow, -3, -3);
    Frames(2);
    ASSERT_EQ(Rows().size(), 2u);
    r.end(*this, goes);
    // The deletion gets 6 frames. The death gets 13.5 s, one second more than the delay before its
    // item is removed.
    Seconds(r.wait);
    const auto left = Rows();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->passport, RecordOf(stays));
    // Removing the remaining NPC covers the step from one row to none and clears the level for the
    // next case.
    ext->DestroyItem(RecordOf(stays));
    Frames(2);
    EXPECT_TRUE(Rows().empty());
    // Rows() skips inactive objects, so only the raw child count tells destroyed rows from hidden
    // ones.
    EXPECT_EQ(list->content->childCount(), 0) << "the rows' objects are destroyed";
  }
}

TEST_F(NpcList, TheCrystalStageListsNoNpc) {
  ASSERT_NO_FATAL_FAILURE(Open(SceneNames::Level2));
  SpawnAt(EquipmentType::BikerQuibbet, 1, 1);
  // A full second of frames gives a late row time to appear before the list is declared empty.
  Seconds(1);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(list->npcList.empty());
}

TEST_F(NpcList, ALevelChangeClearsTheListAndTheNewLevelFillsIt) {
  ASSERT_NO_FATAL_FAILURE(Open(SceneNames::Level1));
  SpawnAt(EquipmentType::BikerQuibbet, 0, 0);
  Frames(2);
  ASSERT_EQ(Rows().size(), 1u);
  loader->LoadLevel(SceneNames::Level3, true);
  ASSERT_TRUE(RunUntilLevelChanged());
  Frames(1);
  EXPECT_TRUE(Rows().empty());
  // The entries must go together with the rows, since the NPC of the old level no longer backs
  // them.
  EXPECT_TRUE(list->npcList.empty());
  GameObject* c = SpawnAt(EquipmentType::VosselYellow, 0, 0);
  Frames(2);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0]->passport, RecordOf(c));
}

TEST_F(NpcList, ATapFliesTheCameraRigToItsNpcAndEndsControl) {
  ASSERT_NO_FATAL_FAILURE(Open(SceneNames::Level1));
  SpawnAt(EquipmentType::BikerQuibbet, 4, 2);
  GameObject* far = SpawnAt(EquipmentType::VosselYellow, -6, 5);
  Frames(2);
  ASSERT_EQ(Rows().size(), 2u);
  // Set by hand so that the false after the tap can only come from the tap.
  GameManager::isUnderControl = true;
  // Rows follow spawn order, so index 1 is the far NPC. The nearer one is there to show that the
  // tap picks its own row's NPC.
  Rows()[1]->button->Press();
  EXPECT_FALSE(GameManager::isUnderControl) << "control ends before the rig moves";
  Transform* rig = hub->cameraRig->transform();
  // The rig stands 7 above the NPC and 9 back along z. The slope of that offset is atan(7/9),
  // about 37.9 degrees, which is the pitch expected below. No frame runs after the press, so the
  // rig must already be in place.
  const Vector3 want = far->transform()->position() + Vector3(0, 7, -9);
  EXPECT_LT(Vector3::Distance(rig->position(), want), 1e-3f);
  EXPECT_LT(Quaternion::Angle(rig->rotation(), Quaternion::Euler(37.9f, 0, 0)), 0.01f);
}

}  // namespace
