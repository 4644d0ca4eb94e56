// Lockable events: a lock drops raises, a lock taken mid-raise takes effect on the next one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/content_event.h"
#include "engine/core/core.h"
#include "engine/json/json.h"
#include "engine/reflect/type_builder.h"
#include "game/kit/base_event.h"
#include "game/kit/kit_types.h"

using namespace engine;
using namespace game;

// Checks that a raise on a locked event reaches neither its listeners nor its stored calls, and
// that raises get through again once Locked is cleared. The first two tests add listeners in code.
// The last sets the flag by reading JSON and reaches a component method through reflection, by its
// registered name.
TEST(BaseEvent, LockedRaisesAreDroppedNotDeferred) {
  BaseEvent<int, std::string> e;
  std::vector<std::string> heard;
  for (int i = 0; i < 3; ++i)
    e.AddListener([&heard, i](int n, std::string s) { heard.push_back(std::to_string(i) + ":" + std::to_string(n) + s); });
  e.Locked = true;
  e.Invoke(1, "a");
  EXPECT_TRUE(heard.empty());
  e.Locked = false;
  e.Invoke(2, "b");
  EXPECT_EQ(heard, (std::vector<std::string>{"0:2b", "1:2b", "2:2b"})) << "in order, once each, the locked raise not replayed";
}

TEST(BaseEvent, LockTakenByAListenerEndsTheNextRaiseNotThisOne) {
  BaseEvent<> e;
  int calls = 0;
  e.AddListener([&] {
    ++calls;
    // The flag goes up while the first of two listeners runs. The count can reach 2 only if the
    // lock is looked at once, when the raise starts, and not again before each listener.
    e.Locked = true;
  });
  e.AddListener([&] { ++calls; });
  e.Invoke();
  EXPECT_EQ(calls, 2) << "the raise in progress finishes";
  e.Invoke();
  EXPECT_EQ(calls, 2);
}

// Stored calls of a content event obey the lock too, and the flag is stored with the scene.
struct LockProbe : Behaviour {
  int hits = 0;
  void Hit() { ++hits; }
  static void Reflect(TypeBuilder<LockProbe>& t) { t.Method("Hit", &LockProbe::Hit); }
};

TEST(BaseEvent, StoredCallsRespectTheLockAndTheFlagIsStored) {
  World world;
  RegisterKitTypes();
  TypeRegistry::Register<LockProbe>("LockProbe");
  auto* probe = GameObject::Create("Probe")->AddComponent<LockProbe>();
  BaseEvent<> e;
  PersistentCall call;
  call.target = Ref<Object>(probe);
  call.method = "Hit";
  ASSERT_TRUE(e.AddCall(call));

  LogCapture log;
  std::string why;
  Json stored;
  // The JSON has Locked and no calls key, so reading it must set the flag and leave the call added
  // above in place. The written calls still have size 1 for that reason.
  ASSERT_TRUE(ParseJson(R"({"Locked": true})", stored, why)) << why;
  JsonReadContext ctx;
  ASSERT_TRUE(TypeOf<BaseEvent<>>().ReadJson(&e, stored, ctx)) << ctx.error;
  e.Invoke();
  EXPECT_EQ(probe->hits, 0);
  Json out;
  TypeOf<BaseEvent<>>().WriteJson(&e, out);
  EXPECT_EQ(out["Locked"], true);
  EXPECT_EQ(out["calls"].size(), 1u) << "the engine event's stored calls stay";
  e.Locked = false;
  e.Invoke();
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
