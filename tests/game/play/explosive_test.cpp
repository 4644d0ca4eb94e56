// The bomb on a real level: its fuse of beeps and light pulses, who in its volume the blast hurts, cuts
// apart and throws, its kick and removal, and the ways a fuse ends without a blast.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/kits/procedural_ragdoll/procedural_ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "game/equipment/equipment_passport.h"
#include "game/npc/npc_ragdoll_dismember.h"
#include "game/play/explosive.h"
#include "tests/game/npc/npc_level_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::Vector3;

// Steps a spawned grenade through its fuse at a fixed 30 frames a second and checks what can be
// seen from outside: sounds, light, the list of NPCs inside, damage and removal. Mark sets the
// zero of the clock, and Watch then advances the world, logs sound starts against that zero and
// hands the elapsed time to a callback. Successive Watch calls add up, so a test places itself
// before or after the blast at about 9 s by their sum. Ref handles are taken early, because the
// bomb and its effect are destroyed while a test still asks about them.
constexpr float kDt = 1.0f / 30.0f;

struct Bombs : NpcLevel {
  /// A grenade spawned as the inventory does, put down at (x, z).
  Explosive* Bomb(float x, float z) {
    // Spawn gives back the item record, and the bomb component sits on the record's game object.
    // The record is kept in the fixture because tests read its damage and check it after the bomb
    // itself is gone.
    Ptr item = Spawn(EquipmentType::SM_Wep_Grenade_01);
    GameObject* go = item ? item->gO.Get() : nullptr;
    Explosive* bomb = go ? go->GetComponent<Explosive>() : nullptr;
    EXPECT_NE(bomb, nullptr);
    if (!bomb) return nullptr;
    go->transform()->SetPosition({x, 0.06f, z});
    record = item;
    return bomb;
  }

  /// A sound started on the bomb's source: when, and which clip.
  struct Started {
    float at;
    std::string clip;
  };

  /// Runs `seconds` at 30 frames a second, noting every start of the bomb's clip and calling `each`.
  template <class F>
  void Watch(Explosive* bomb, float seconds, F each) {
    // Held as a Ref because the source can be destroyed with its bomb partway through a watch;
    // from then on the sound check is skipped, but the frames and the callback go on.
    engine::Ref<engine::AudioSource> source = bomb->audioSource;
    // Adding 0.5 rounds to the nearest frame, so 8.9 s gives 267 frames even if the division lands
    // slightly below that.
    const int frames = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Frames(1, kDt);
      if (engine::AudioSource* s = source.Get()) {
        const bool playing = s->playState() != engine::AudioSource::PlayState::Stopped;
        // A start shows in one of three ways: the source was stopped a frame ago, its time jumped
        // back because the same clip was played again, or the clip changed. Looking only for
        // stopped to playing would miss a beep that restarts without a stopped frame between.
        if (playing && (!wasPlaying || s->time() < lastTime || s->clip() != lastClip))
          started.push_back({world.time().time - t0, s->clip() ? s->clip()->name() : "<none>"});
        wasPlaying = playing;
        lastTime = s->time();
        lastClip = s->clip();
      }
      each(world.time().time - t0);
    }
  }
  void Watch(Explosive* bomb, float seconds) {
    Watch(bomb, seconds, [](float) {});
  }
  void Mark() { t0 = world.time().time; }

  static bool Whole(NPCController* npc) {
    const auto& parts = npc->npcRagdollDismember->humanBodyBones;
    // all_of is true for an empty list, so the emptiness check keeps an NPC without parts from
    // passing as whole. NoPartLeft needs the same guard for none_of.
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.doHave; });
  }
  static bool NoPartLeft(NPCController* npc) {
    const auto& parts = npc->npcRagdollDismember->humanBodyBones;
    return !parts.empty() && std::none_of(parts.begin(), parts.end(), [](const auto& p) { return p.doHave; });
  }

  Ptr record;
  std::vector<Started> started;
  // What the last watched frame saw. It lives in the fixture, not in Watch, so a sound still
  // playing when one Watch ends is not logged as a new start by the next.
  bool wasPlaying = false;
  float lastTime = 0;
  std::shared_ptr<engine::AudioClip> lastClip;
  float t0 = 0;
};

TEST_F(Bombs, WithNobodyInsideTheFuseBeepsAndPulsesThenTheBlastKicksTheBombAlongZAndRemovesIt) {
  Explosive* bomb = Bomb(0, 0);
  ASSERT_NE(bomb, nullptr);
  ASSERT_TRUE(bomb->isActivate);
  engine::Ref<GameObject> go = bomb->gameObject();
  engine::Ref<engine::Light> light = bomb->redFlash;
  engine::Ref<engine::ParticleSystem> effect = bomb->effect;
  ASSERT_TRUE(light.Get() && effect.Get());
  engine::Rigidbody* body = bomb->rigidbody.Get();
  ASSERT_EQ(body, go->GetComponent<engine::Rigidbody>());

  // Light intensity at moments of the fuse: dark while waiting, bright at the end of each rise.
  struct Sample {
    // Peaks at 2, 5 and 8 s and dark moments at 0.5, 3.5 and 6.5 s: the same pulse repeated every
    // 3 s, in step with the beeps.
    float at, intensity;
  } expected[] = {{0.5f, 0}, {2.0f, 4}, {3.5f, 0}, {5.0f, 4}, {6.5f, 0}, {8.0f, 4}};
  // -1 marks a moment not sampled yet, so only the first frame at or past it is stored. The 0.001
  // s slack below absorbs rounding in the summed frame times.
  std::vector<float> seen(std::size(expected), -1);
  Mark();
  // 8.9 s ends just short of the blast, so the checks that follow see the bomb with its effect
  // still attached and silent.
  Watch(bomb, 8.9f, [&](float t) {
    for (size_t i = 0; i < std::size(expected); ++i)
      if (seen[i] < 0 && t >= expected[i].at - 0.001f) seen[i] = light->intensity();
  });
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(seen[i], expected[i].intensity, 0.25f) << "at " << expected[i].at << " s";
  EXPECT_FALSE(bomb->isActivate) << "the fuse runs once";
  EXPECT_EQ(effect->transform()->parent(), go->transform());
  EXPECT_FALSE(effect->isPlaying());

  Watch(bomb, 0.3f);
  ASSERT_EQ(started.size(), 4u);
  const char* clips[] = {"Beep", "Beep", "Beep", "Explosion"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(started[i].clip, clips[i]) << i;
    EXPECT_NEAR(started[i].at, 3.0f * static_cast<float>(i), 0.1f) << i;
  }
  EXPECT_EQ(bomb->clipIndex, 1);
  EXPECT_EQ(effect->transform()->parent(), nullptr) << "the effect stays where the blast was";
  EXPECT_TRUE(effect->isPlaying());
  // 500 / 0.6 is about 833 m/s at the moment of the kick. The bound of 100 leaves wide room for
  // speed lost in the frames since.
  const Vector3 v = body->velocity();
  EXPECT_GT(v.z, 100.0f) << "an impulse of 500 on a 0.6 kg body";
  EXPECT_LT(std::abs(v.x), 0.05f * v.z);

  // The watches now total 10.7 s, about 1.7 s after the blast; the next 0.4 s reaches 11.1 s and
  // passes the 2 s removal delay.
  Watch(bomb, 1.5f);
  EXPECT_TRUE(go.Get() && effect.Get()) << "removed only 2 s after the blast";
  Watch(bomb, 0.4f);
  EXPECT_FALSE(go.Get());
  EXPECT_FALSE(effect.Get());
  EXPECT_TRUE(record->virtualGO.Get()) << "the item record is left to the item system";
}

TEST_F(Bombs, TheBlastHitsCutsAndPushesOnlyThoseStandingInTheVolumeOnce) {
  NPCController* stays = SpawnNpc(EquipmentType::BikerQuibbet, 1.0f, 0);
  NPCController* walker = SpawnNpc(EquipmentType::BikerQuibbet, -1.0f, 0.5f);
  NPCController* far = SpawnNpc(EquipmentType::BikerQuibbet, 8.0f, 0);
  ASSERT_TRUE(stays && walker && far);
  Frames(2, kDt);
  Explosive* bomb = Bomb(0, 0);
  ASSERT_NE(bomb, nullptr);
  // Damage must be above zero, or the health comparison after the blast would hold even if nothing
  // had been hit.
  const int damage = record->eqSer.damage;
  ASSERT_GT(damage, 0);
  const int health = stays->pass->eqSer.healthAmount;
  engine::Ref<NPCController> staysRef = stays;

  LogCapture cap;
  Mark();
  Watch(bomb, 3.0f);
  EXPECT_EQ(bomb->npcCollider.size(), 2u);
  // The walker leaves the volume before the blast.
  walker->transform()->SetPosition({-12, 0, 0});
  // The navigation agent is warped along with the transform so that both agree on the new place.
  walker->agent->Warp({-12, 0, 0});
  // Brings the clock to 8.9 s, the last look at the list and at the bodies before the blast.
  Watch(bomb, 5.9f);
  ASSERT_EQ(bomb->npcCollider.size(), 1u) << "many steps inside still list an NPC once";
  EXPECT_EQ(bomb->npcCollider[0].Get(), stays);
  for (NPCController* npc : {stays, walker, far}) EXPECT_TRUE(Whole(npc));

  Watch(bomb, 0.5f);
  ASSERT_TRUE(staysRef.Get());
  EXPECT_EQ(stays->pass->eqSer.healthAmount, health - damage);
  EXPECT_TRUE(NoPartLeft(stays));
  EXPECT_TRUE(stays->pass->eqSer.isDead) << "nothing left to stand on";
  EXPECT_TRUE(stays->ragdollKit->isFreeFall()) << "pushed into its ragdoll";
  const std::string hitLine = stays->gameObject()->name() + " hit for " + std::to_string(damage);
  // rfind with position 0 tests for a prefix, so the line may carry more text after the damage. A
  // count of one shows that the blast struck once, not once for each part it cut.
  EXPECT_EQ(std::count_if(cap.Entries().begin(), cap.Entries().end(),
                          [&](const engine::LogEntry& e) { return e.message.rfind(hitLine, 0) == 0; }),
            1);
  for (NPCController* npc : {walker, far}) {
    EXPECT_TRUE(Whole(npc));
    EXPECT_EQ(npc->pass->eqSer.healthAmount, npc->pass->eqSer.maxHealth);
    EXPECT_FALSE(npc->ragdollKit->isFreeFall());
  }
}

TEST_F(Bombs, AnNpcDestroyedBeforeTheBlastIsSkippedAndTheOthersAreStillHit) {
  NPCController* gone = SpawnNpc(EquipmentType::BikerQuibbet, 1.0f, 0);
  NPCController* other = SpawnNpc(EquipmentType::BikerQuibbet, -1.0f, 0);
  ASSERT_TRUE(gone && other);
  Frames(2, kDt);
  Explosive* bomb = Bomb(0, 0);
  engine::Ref<GameObject> go = bomb->gameObject();
  Mark();
  Watch(bomb, 5.0f);
  ASSERT_EQ(bomb->npcCollider.size(), 2u);
  // Destroyed at 5 s while still listed, so the blast at about 9 s meets a reference to an object
  // that no longer exists.
  engine::Object::DestroyImmediate(gone->gameObject());
  LogCapture cap;
  Watch(bomb, 4.5f);
  EXPECT_TRUE(NoPartLeft(other));
  EXPECT_LT(other->pass->eqSer.healthAmount, other->pass->eqSer.maxHealth);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  Watch(bomb, 2.0f);
  EXPECT_FALSE(go.Get());
}

TEST_F(Bombs, NoBlastFromABombDeletedDuringItsFuseOrNeverArmed) {
  NPCController* npc = SpawnNpc(EquipmentType::BikerQuibbet, 1.0f, 0);
  ASSERT_NE(npc, nullptr);
  Frames(2, kDt);
  enum class Case { DeletedAt5s, NeverInitialised, InitialisedWithoutRecord };
  for (Case c : {Case::DeletedAt5s, Case::NeverInitialised, Case::InitialisedWithoutRecord}) {
    SCOPED_TRACE(static_cast<int>(c));
    Explosive* bomb = nullptr;
    if (c == Case::DeletedAt5s) {
      bomb = Bomb(0, 0);
    } else {
      // Instantiating the prefab directly skips the inventory's spawn path, so the fuse is not
      // started here; the third case then calls Init with no record.
      GameObject* go = engine::Instantiate(Catalogue(EquipmentType::SM_Wep_Grenade_01)->prefab.Get(), nullptr);
      go->transform()->SetPosition({0, 0.06f, 0});
      bomb = go->GetComponent<Explosive>();
      if (c == Case::InitialisedWithoutRecord) {
        LogCapture cap;
        bomb->Init(nullptr);
        EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
      }
    }
    ASSERT_NE(bomb, nullptr);
    engine::Ref<GameObject> go = bomb->gameObject();
    engine::Ref<engine::ParticleSystem> effect = bomb->effect;
    started.clear();
    Mark();
    Watch(bomb, 5.0f);
    if (c == Case::DeletedAt5s) engine::Object::Destroy(go.Get());
    // The two watches total 10 s, which runs past the moment an undisturbed fuse would have blown.
    Watch(bomb, 5.0f);
    EXPECT_TRUE(Whole(npc));
    EXPECT_EQ(npc->pass->eqSer.healthAmount, npc->pass->eqSer.maxHealth);
    // Beeps are allowed, since the deleted bomb did run part of its fuse; only the explosion clip
    // is ruled out.
    EXPECT_TRUE(std::none_of(started.begin(), started.end(), [](const Started& s) { return s.clip == "Explosion"; }));
    if (c == Case::DeletedAt5s) {
      EXPECT_FALSE(effect.Get());
    } else {
      EXPECT_TRUE(started.empty()) << "no fuse at all";
      ASSERT_TRUE(go.Get());
      EXPECT_FALSE(effect->isPlaying());
      // Cleared at once so that this bomb is not still lying there when the next case places its
      // own at the same spot.
      engine::Object::DestroyImmediate(go.Get());
    }
  }
}

}  // namespace
}  // namespace game::test
