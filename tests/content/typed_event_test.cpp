// Content events with arguments: dynamic and constant stored calls, code listeners, copies.
#include "tests/support/test_types.h"

using namespace content_test;

namespace {

/// Collision-like data the game stores as a constant.
struct Impact {
  float force = 0;
  std::string surface;
  static void Reflect(TypeBuilder<Impact>& t) { t.Field("force", &Impact::force).Field("surface", &Impact::surface); }
};

/// Receives calls and records them as text.
struct Probe : Behaviour {
  std::vector<std::string> heard;
  // A null object is written as "none", so a missing argument shows up in the recorded text
  // instead of crashing the probe.
  void Score(GameObject* who, int points) { heard.push_back(fmt::format("{} {}", who ? who->name() : "none", points)); }
  void Level(float v) { heard.push_back(fmt::format("level {}", v)); }
  void Flag(bool v) { heard.push_back(fmt::format("flag {}", v)); }
  void Count(int v) { heard.push_back(fmt::format("count {}", v)); }
  void Say(const std::string& v) { heard.push_back("say " + v); }
  void Point(GameObject* v) { heard.push_back("point " + (v ? v->name() : std::string("none"))); }
  void Move(Vector2 v) { heard.push_back(fmt::format("move {},{}", v.x, v.y)); }
  void Hit(const Impact& v) { heard.push_back(fmt::format("hit {} {}", v.force, v.surface)); }
  void Ping() { heard.push_back("ping"); }
  // Destroys the probe's own object at once, while the event that made the call may still be
  // running. Neither the probe nor its neighbours on that object may be used afterwards.
  void Vanish() { DestroyImmediate(gameObject()); }
  static void Reflect(TypeBuilder<Probe>& t) {
    // A stored call's method is text, so a method has to be listed here under the name that the
    // call gives.
    t.Method("Score", &Probe::Score)
        .Method("Level", &Probe::Level)
        .Method("Flag", &Probe::Flag)
        .Method("Count", &Probe::Count)
        .Method("Say", &Probe::Say)
        .Method("Point", &Probe::Point)
        .Method("Move", &Probe::Move)
        .Method("Hit", &Probe::Hit)
        .Method("Ping", &Probe::Ping)
        .Method("Vanish", &Probe::Vanish);
  }
};

/// Raises a scored event whose stored calls content gives.
struct Scoreboard : Behaviour {
  // The event is a reflected field, which is what lets its stored calls travel with a copy of the
  // component.
  ContentEventOf<GameObject*, int> onScored;
  static void Reflect(TypeBuilder<Scoreboard>& t) { t.Field("onScored", &Scoreboard::onScored); }
};

// Builds a stored call with a direct target. With dynamic set, the event's arguments are passed
// on; otherwise the method gets the constant chosen by kind, and by default no argument at all.
PersistentCall Call(Object* target, std::string method, bool dynamic = false, ArgKind kind = ArgKind::None) {
  PersistentCall c;
  c.target = target;
  c.method = std::move(method);
  c.dynamic = dynamic;
  c.argKind = kind;
  return c;
}

class TypedEventTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // Stored text names record types, so Impact has to be registered before a call with a record
    // argument can be read.
    TypeRegistry::Register<Impact>("Impact");
    TypeRegistry::Register<Probe>("Probe");
    TypeRegistry::Register<Scoreboard>("Scoreboard");
  }
};

}  // namespace

TEST_F(TypedEventTest, ArgumentsReachContentBoundMethodsAndDeadListenersAreSkipped) {
  GameObject* player = GameObject::Create("Player");
  Probe* probe = GameObject::Create("Probe")->AddComponent<Probe>();
  Probe* doomed = GameObject::Create("Doomed")->AddComponent<Probe>();

  ContentEventOf<GameObject*, int> scored;
  ASSERT_TRUE(scored.AddCall(Call(probe, "Score", true)));
  ASSERT_TRUE(scored.AddCall(Call(doomed, "Score", true)));
  std::vector<std::string> code;
  scored.AddListener([&](GameObject* who, int points) { code.push_back(fmt::format("{} {}", who->name(), points)); });
  // The second argument makes doomed the owner of this listener, so the listener ends with that
  // object although the lambda never uses it.
  scored.AddListener([&](GameObject*, int) { code.push_back("owned"); }, doomed);

  LogCapture cap;
  scored.Invoke(player, 3);
  // Destroying one object disables both the stored call aimed at it and the listener it owns. The
  // first raise therefore adds "Player 3" and "owned", the second just "Player 5".
  Object::DestroyImmediate(doomed->gameObject());
  scored.Invoke(player, 5);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"Player 3", "Player 5"}));
  EXPECT_EQ(code, (std::vector<std::string>{"Player 3", "owned", "Player 5"}));
  EXPECT_TRUE(cap.Entries().empty()) << "a destroyed target or owner is skipped quietly";
}

TEST_F(TypedEventTest, ConstantCallsPassTheirStoredValueOfEachKind) {
  GameObject* go = GameObject::Create("Receiver");
  Probe* probe = go->AddComponent<Probe>();
  GameObject* other = GameObject::Create("Other");
  struct Case {
    const char* method;
    ArgKind kind;
    // Each argument kind has its own member in the call, so each case brings a function that fills
    // in the right one.
    std::function<void(PersistentCall&)> fill;
    const char* heard;
  };
  const Case cases[] = {
      {"Ping", ArgKind::None, [](PersistentCall&) {}, "ping"},
      {"Flag", ArgKind::Bool, [](PersistentCall& c) { c.boolArg = true; }, "flag true"},
      {"Count", ArgKind::Int, [](PersistentCall& c) { c.intArg = -7; }, "count -7"},
      {"Level", ArgKind::Float, [](PersistentCall& c) { c.floatArg = 0.25f; }, "level 0.25"},
      {"Say", ArgKind::String, [](PersistentCall& c) { c.stringArg = "hi"; }, "say hi"},
      {"Point", ArgKind::Object, [&](PersistentCall& c) { c.objectArg = other; }, "point Other"},
      {"Move", ArgKind::Vector2, [](PersistentCall& c) { c.vector2Arg = Vector2(1.5f, -2); }, "move 1.5,-2"},
      {"Hit", ArgKind::Record, [](PersistentCall& c) { c.recordArg = RecordValue::Of(Impact{9, "stone"}); }, "hit 9 stone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The event's own argument is not passed to a constant call.
    ContentEventOf<float> changed;
    // The event gives a float, which most of these methods cannot take. AddCall must still accept
    // them, because a constant call is matched against its stored value and not against the event.
    PersistentCall call = Call(probe, c.method, false, c.kind);
    c.fill(call);
    ASSERT_TRUE(changed.AddCall(call));
    // All cases share one probe, so the previous text has to go before the exact comparison.
    probe->heard.clear();
    LogCapture cap;
    // The value 100 appears in no case, so passing it on by mistake would be seen: Level would
    // record "level 100" instead of "level 0.25".
    changed.Invoke(100.0f);
    EXPECT_EQ(probe->heard, std::vector<std::string>{c.heard});
    EXPECT_TRUE(cap.Entries().empty());
  }

  // Kinds and records survive stored text; a record of another type is refused by the method.
  auto back = JsonText::FromJson<ContentEvent>(R"({"calls": [
      {"targetPath": "Receiver", "method": "Hit", "argKind": "Record", "recordArg": {"type": "Impact", "data": {"force": 2, "surface": "mud"}}},
      {"targetPath": "Receiver", "method": "Move", "argKind": "Vector2", "vector2Arg": [3, 4]},
      {"targetPath": "Receiver", "method": "Hit", "argKind": "Record", "recordArg": {"type": "Note", "data": {"text": "x"}}}]})");
  ASSERT_TRUE(back);
  // The force was read as 2 and comes back as 2.0, because the field is a float. The text also
  // fixes the key order and the compact form without spaces.
  EXPECT_NE(JsonText::ToJson(*back).find(R"("recordArg":{"type":"Impact","data":{"force":2.0,"surface":"mud"}})"), std::string::npos);
  probe->heard.clear();
  LogCapture cap;
  back->Invoke();
  // The third call holds a Note where Hit takes an Impact. It can be read, since Note is a known
  // type, and is refused when invoked, while the two calls before it run in their stored order.
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"hit 2 mud", "move 3,4"}));
  EXPECT_EQ(cap.Count(LogLevel::Error, "it takes a"), 1);
  // A record type that is not registered cannot be read at all, so the whole call fails to load
  // instead of arriving with an empty argument.
  EXPECT_FALSE(JsonText::FromJson<PersistentCall>(R"({"recordArg": {"type": "Nothing"}})"));
}

TEST_F(TypedEventTest, AMethodThatDoesNotFitTheEventIsRefusedWithOneError) {
  Probe* probe = GameObject::Create("Receiver")->AddComponent<Probe>();
  ContentEventOf<float> changed;
  LogCapture cap;
  // The target is already known, so the mismatch between Count's int and the event's float is
  // found here. The refused call is not stored, as the empty list below shows.
  EXPECT_FALSE(changed.AddCall(Call(probe, "Count", true))) << "found now: refused when bound";
  EXPECT_EQ(cap.Count(LogLevel::Error, "Probe.Count takes (int), the event gives (float) (refused)"), 1);
  EXPECT_TRUE(changed.calls.empty());

  // Stored by content, or bound before its target exists: refused when invoked, once.
  PersistentCall byPath = Call(nullptr, "Score", true);
  byPath.targetPath = "Receiver";
  // Pushing into calls directly skips the check in AddCall, just as calls read from stored content
  // do, so the mismatch comes to light at the first Invoke.
  changed.calls.push_back(byPath);
  changed.calls.push_back(Call(probe, "Level", true));
  // The refusal from AddCall is still in the capture and would otherwise count towards the total
  // of one below.
  cap.Clear();
  changed.Invoke(1);
  changed.Invoke(2);
  // Two raises meet the same bad call but log one error, so a call that does not fit cannot flood
  // the log.
  EXPECT_EQ(cap.Count(LogLevel::Error, "Probe.Score takes (engine::GameObject*, int), the event gives (float)"), 1);
  EXPECT_EQ(cap.Entries().size(), 1u);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"level 1", "level 2"})) << "the fitting call still runs";
}

TEST_F(TypedEventTest, ACopyCarriesItsStoredCallsToTheCopysTargets) {
  GameObject* board = GameObject::Create("Board");
  Scoreboard* scores = board->AddComponent<Scoreboard>();
  GameObject* child = GameObject::Create("Tally", board->transform());
  Probe* probe = child->AddComponent<Probe>();
  // The target lies below the board that gets copied; this is why the copied call is moved to the
  // new Tally instead of keeping the old one.
  scores->onScored.AddCall(Call(probe, "Score", true));
  int heard = 0;
  scores->onScored.AddListener([&](GameObject*, int) { ++heard; });

  GameObject* copy = Instantiate(board);
  Probe* copyProbe = copy->transform()->Find("Tally")->gameObject()->GetComponent<Probe>();
  Scoreboard* copyScores = copy->GetComponent<Scoreboard>();
  ASSERT_NE(copyProbe, probe);
  EXPECT_EQ(copyScores->onScored.listenerCount(), 0) << "code listeners stay with the original";
  // The copy itself is passed as the argument, so the recorded text carries the name the copy was
  // given, followed by the 2.
  copyScores->onScored.Invoke(copy, 2);
  EXPECT_EQ(copyProbe->heard, std::vector<std::string>{copy->name() + " 2"});
  EXPECT_TRUE(probe->heard.empty());
  EXPECT_EQ(heard, 0);
}

TEST_F(TypedEventTest, ListenersFollowTheEventRulesWhileInvoked) {
  ContentEventOf<int> e;
  std::vector<std::string> log;
  // The id has to be declared first: the listener removes itself through it, but AddListener
  // returns the id after the lambda has been built. Capturing by reference lets the lambda see the
  // final value.
  int self = 0;
  self = e.AddListener([&](int v) {
    log.push_back(fmt::format("once {}", v));
    e.RemoveListener(self);
    e.AddListener([&](int w) { log.push_back(fmt::format("late {}", w)); });
  });
  e.AddListener([&](int v) { log.push_back(fmt::format("stay {}", v)); });
  e.Invoke(1);
  e.Invoke(2);
  // The first raise runs "once" and "stay" but not the listener added during it. By the second
  // raise "once" is gone and "late" comes last, behind the older listener.
  EXPECT_EQ(log, (std::vector<std::string>{"once 1", "stay 1", "stay 2", "late 2"}))
      << "a listener removed or added while invoking changes the next raise only";

  // Member listeners: duplicates allowed, removal takes the last added.
  struct Counter {
    std::vector<int> got;
    void Take(int v) { got.push_back(v); }
  } counter;
  ContentEventOf<int> m;
  m.AddListener(&counter, &Counter::Take);
  m.AddListener(&counter, &Counter::Take);
  m.Invoke(4);
  // Object and method together identify the listener, so no id is kept. One removal takes away one
  // of the two equal entries: 4 arrives twice, 5 once.
  EXPECT_TRUE(m.RemoveListener(&counter, &Counter::Take));
  m.Invoke(5);
  EXPECT_EQ(counter.got, (std::vector<int>{4, 4, 5}));

  // A stored call that destroys the event's owner ends the raise there.
  GameObject* go = GameObject::Create("Button");
  Scoreboard* scores = go->AddComponent<Scoreboard>();
  Probe* probe = go->AddComponent<Probe>();
  // Vanish destroys the object that holds both the probe and the scoreboard with this event, so
  // the rest of the raise must not touch the event's own data again.
  scores->onScored.AddCall(Call(probe, "Vanish"));
  scores->onScored.AddCall(Call(probe, "Ping"));
  int after = 0;
  scores->onScored.AddListener([&](GameObject*, int) { ++after; });
  scores->onScored.Invoke(nullptr, 0);
  // After the raise both scores and probe are gone. The test can therefore check nothing but its
  // local counter, which stays 0 because the code listener was not reached.
  EXPECT_EQ(after, 0);
}
