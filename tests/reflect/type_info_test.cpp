// Named field access, content-callable methods, bases and component factories.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/core.h"
#include "engine/reflect/reflect.h"

using namespace engine;

namespace {

// Each method leaves its trace in a field, so a test can tell from the door alone whether a call
// ran and with what argument.
struct Door : Behaviour {
  float openAngle = 90;
  int timesOpened = 0;
  bool locked = false;
  // Left out of Reflect, so content reaches it only by calling Play.
  std::string lastSound;
  Ref<GameObject> opener;
  Ref<Door> twin;

  void Open() { ++timesOpened; }
  void SetAngle(float a) { openAngle = a; }
  void SetLocked(bool v) { locked = v; }
  void OpenTimes(int n) { timesOpened += n; }
  void Play(const std::string& s) { lastSound = s; }
  void OpenedBy(GameObject* g) { opener = g; }
  void PairWith(Door* d) { twin = d; }
  // Empty, but the override is what puts kCallUpdate into the callback mask that the registry test
  // expects. Overriding another callback here would change that mask.
  void Update() override {}

  static void Reflect(TypeBuilder<Door>& t) {
    t.Field("openAngle", &Door::openAngle)
        .Field("timesOpened", &Door::timesOpened)
        .Field("locked", &Door::locked)
        .Field("opener", &Door::opener)
        .Field("twin", &Door::twin)
        .Method("Open", &Door::Open)
        .Method("SetAngle", &Door::SetAngle)
        .Method("SetLocked", &Door::SetLocked)
        .Method("OpenTimes", &Door::OpenTimes)
        .Method("Play", &Door::Play)
        .Method("OpenedBy", &Door::OpenedBy)
        .Method("PairWith", &Door::PairWith);
  }
};

struct SlidingDoor : Door {
  float speed = 1;
  // Base<Door>() is what lets a lookup by name on SlidingDoor go on to Door's fields and methods,
  // and what makes IsA(door) true.
  static void Reflect(TypeBuilder<SlidingDoor>& t) { t.Base<Door>().Field("speed", &SlidingDoor::speed); }
};

}  // namespace

TEST(TypeInfo, NamedGetAndSetWithConversionsAndBaseFields) {
  World world;
  auto* go = GameObject::Create("Gate");
  auto* door = go->AddComponent<SlidingDoor>();
  const TypeInfo& t = TypeOf<SlidingDoor>();

  // any_cast throws unless the value is exactly a float, so this also checks that Get hands out
  // the field's own type.
  EXPECT_EQ(std::any_cast<float>(t.Get(door, "openAngle")), 90.0f) << "base field found";
  EXPECT_TRUE(t.Set(door, "openAngle", 45)) << "an int stores into a float";
  EXPECT_TRUE(t.Set(door, "speed", 2.5));
  EXPECT_TRUE(t.Set(door, "locked", true));
  EXPECT_TRUE(t.Set(door, "opener", go)) << "a raw object pointer stores into a handle";
  // The gate's only Door is the SlidingDoor itself, so the handle ends up pointing back at the
  // component that holds it.
  EXPECT_TRUE(t.Set(door, "twin", go)) << "an object stands for its component of the handle's type";
  EXPECT_EQ(door->openAngle, 45.0f);
  EXPECT_EQ(door->speed, 2.5f);
  EXPECT_TRUE(door->locked);
  EXPECT_EQ(door->opener.Get(), go);
  EXPECT_EQ(door->twin.Get(), door);

  // The parameter linker copies named members between components through std::any.
  auto* other = GameObject::Create("Other")->AddComponent<Door>();
  EXPECT_TRUE(TypeOf<Door>().Set(other, "openAngle", t.Get(door, "openAngle")));
  EXPECT_EQ(other->openAngle, 45.0f);

  LogCapture cap;
  // Four refusals follow: a wrong value type, an unknown name in Set, an unknown name in Get, and
  // an object of the wrong type. Each must log exactly one error, hence the unfiltered count of 4.
  EXPECT_FALSE(t.Set(door, "speed", std::string("fast")));
  EXPECT_FALSE(t.Set(door, "nothing", 1));
  EXPECT_FALSE(t.Get(door, "nothing").has_value());
  // The cast to Component* hides the static type, so the mismatch can only be found at run time.
  EXPECT_FALSE(TypeOf<SlidingDoor>().Set(static_cast<Component*>(other), "speed", 1.0f)) << "a Door is not a SlidingDoor";
  EXPECT_EQ(cap.Count(LogLevel::Error), 4);
  EXPECT_EQ(door->speed, 2.5f);

  // A number the field cannot hold is refused, not cut.
  cap.Clear();
  // 1e300 is finite but far above the largest int and the largest float (about 3.4e38). The 1 <<
  // 40 below is 1099511627776, against an int maximum of 2147483647.
  EXPECT_FALSE(t.Set(door, "timesOpened", 1e300));
  EXPECT_FALSE(t.Set(door, "speed", 1e300));
  EXPECT_FALSE(t.Set(door, "timesOpened", int64_t{1} << 40));
  EXPECT_EQ(cap.Count(LogLevel::Error, "cannot store a"), 3);
  EXPECT_EQ(door->timesOpened, 0);
  EXPECT_EQ(door->speed, 2.5f);
}

TEST(TypeInfo, InvokeChecksMethodAndArgumentKind) {
  World world;
  auto* go = GameObject::Create("Gate");
  auto* door = go->AddComponent<SlidingDoor>();
  auto* visitor = GameObject::Create("Visitor");
  auto* twin = visitor->AddComponent<Door>();
  const TypeInfo& t = TypeOf<SlidingDoor>();

  struct Case {
    const char* method;
    MethodArg arg;
    bool ok;
    std::function<bool()> effect;
  };
  // The rows share one door and run in order, so each effect builds on the rows before it: Open
  // makes timesOpened 1, OpenTimes with 3 makes it 4, and the refused rows later still expect 4.
  // Invoke is stricter than Set: an int argument is refused for SetAngle's float, though Set
  // stores an int into the same kind of field.
  const Case cases[] = {
      {"Open", {}, true, [&] { return door->timesOpened == 1; }},
      {"OpenTimes", 3, true, [&] { return door->timesOpened == 4; }},
      {"SetAngle", 30.0f, true, [&] { return door->openAngle == 30.0f; }},
      {"SetLocked", true, true, [&] { return door->locked; }},
      {"Play", std::string("creak"), true, [&] { return door->lastSound == "creak"; }},
      {"OpenedBy", static_cast<Object*>(visitor), true, [&] { return door->opener.Get() == visitor; }},
      {"OpenedBy", static_cast<Object*>(twin), true, [&] { return door->opener.Get() == visitor; }},
      {"PairWith", static_cast<Object*>(visitor), true, [&] { return door->twin.Get() == twin; }},
      {"PairWith", static_cast<Object*>(nullptr), true, [&] { return door->twin.Get() == nullptr; }},
      // Mismatches change nothing.
      {"SetAngle", 30, false, [&] { return door->openAngle == 30.0f; }},
      {"Open", true, false, [&] { return door->timesOpened == 4; }},
      {"OpenTimes", {}, false, [&] { return door->timesOpened == 4; }},
      {"Play", 1.0f, false, [&] { return door->lastSound == "creak"; }},
      {"PairWith", static_cast<Object*>(GameObject::Create("NoDoor")), false, [&] { return !door->twin; }},
      {"Close", {}, false, [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + std::string(ArgKindName(ArgKindOf(c.arg))));
    // A fresh capture in each round keeps the error count to this one call.
    LogCapture cap;
    EXPECT_EQ(t.Invoke(door, c.method, c.arg), c.ok);
    EXPECT_EQ(cap.Count(LogLevel::Error), c.ok ? 0 : 1);
    EXPECT_TRUE(c.effect());
  }
  // The argument kind follows from the method's signature: no parameter gives None, a GameObject*
  // gives Object.
  EXPECT_EQ(t.FindMethod("Open")->argKind(), ArgKind::None);
  EXPECT_EQ(t.FindMethod("OpenedBy")->argKind(), ArgKind::Object);
}

TEST(TypeRegistry, RegisteredComponentsAreMadeByNameWithTheirCallbackMask) {
  World world;
  const TypeInfo& door = TypeRegistry::Register<Door>("Door");
  EXPECT_EQ(&TypeRegistry::Register<Door>("Door"), &door) << "registering again is harmless";
  TypeRegistry::Register<SlidingDoor>("SlidingDoor");

  const TypeInfo* found = TypeRegistry::Find("SlidingDoor");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->isComponent());
  EXPECT_FALSE(found->isRecord());
  EXPECT_TRUE(found->IsA(door));
  // SlidingDoor declares no callback itself, so the mask has to come from the Update it inherits.
  EXPECT_EQ(found->callbackMask(), static_cast<uint32_t>(kCallUpdate));

  auto* go = GameObject::Create("Made");
  // The factory returns a component that is on no object yet. AttachComponent puts it on one and
  // receives the mask separately.
  Component* c = go->AttachComponent(found->CreateComponent(), found->callbackMask());
  EXPECT_NE(dynamic_cast<SlidingDoor*>(c), nullptr);
  // The pointer's static type is Component, so the type must be found from the instance.
  EXPECT_EQ(TypeRegistry::FindFor(c), found);
  EXPECT_EQ(TypeRegistry::Find("Nope"), nullptr);

  LogCapture cap;
  // The name is already held by another type. The first registration wins, and the address check
  // below shows the entry was not replaced.
  TypeRegistry::Register<SlidingDoor>("Door");
  EXPECT_EQ(cap.Count(LogLevel::Error, "already registered"), 1);
  EXPECT_EQ(TypeRegistry::Find("Door"), &door);
}

namespace shop {
// Never registered, unlike Voucher, so messages must fall back to its C++ name with the namespace.
struct Receipt {
  int total = 0;
  static void Reflect(TypeBuilder<Receipt>& t) { t.Field("total", &Receipt::total); }
};
struct Voucher {
  int total = 0;
  static void Reflect(TypeBuilder<Voucher>& t) { t.Field("total", &Voucher::total); }
};
}  // namespace shop

TEST(TypeRegistry, MessagesNameTypesAsWrittenNotMangled) {
  World world;
  TypeRegistry::Register<shop::Voucher>("Voucher");
  auto* door = GameObject::Create("Gate")->AddComponent<Door>();
  struct Case {
    std::function<void()> act;
    const char* line;
  };
  // "[]" is well-formed JSON but an array, so it parses and then fails to read as a record. The
  // last two rows fail because a struct has no conversion to the float field.
  const Case cases[] = {
      {[] { JsonText::FromJson<shop::Receipt>("[]"); }, "cannot read shop::Receipt from JSON"},
      {[] { JsonText::FromJson<shop::Voucher>("[]"); }, "cannot read Voucher from JSON"},
      {[&] { TypeOf<Door>().Set(door, "openAngle", shop::Voucher{}); }, "cannot store a Voucher in "},
      {[&] { TypeOf<Door>().Set(door, "openAngle", shop::Receipt{}); }, "cannot store a shop::Receipt in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture cap;
    c.act();
    EXPECT_EQ(cap.Count(LogLevel::Error, c.line), 1);
  }
  // The expected text includes the default allocator and the space between the closing brackets,
  // so it depends on how the toolchain spells demangled names.
  EXPECT_EQ(ReadableTypeName(typeid(std::vector<int>)), "std::vector<int, std::allocator<int> >");
}

TEST(TypeInfo, FieldShapesDescribeListsDictionariesAndHandles) {
  // Not registered anywhere: TypeOf needs only the static Reflect function, even on a struct local
  // to the test.
  struct Loadout {
    std::vector<Ref<Door>> doors;
    std::map<std::string, std::vector<float>> curves;
    static void Reflect(TypeBuilder<Loadout>& t) { t.Field("doors", &Loadout::doors).Field("curves", &Loadout::curves); }
  };
  const TypeInfo& t = TypeOf<Loadout>();
  const FieldInfo* doors = t.FindField("doors");
  const FieldInfo* curves = t.FindField("curves");
  ASSERT_TRUE(doors && curves);
  EXPECT_EQ(doors->kind(), FieldKind::List);
  EXPECT_EQ(doors->elementKind(), FieldKind::ComponentRef);
  EXPECT_TRUE(doors->mayHoldRefs());
  EXPECT_EQ(curves->kind(), FieldKind::Dictionary);
  EXPECT_EQ(curves->keyKind(), FieldKind::String);
  // For a dictionary the element is the mapped value, described one level deep: vector<float>
  // reports List, not the float inside. Finding that no references are held means looking through
  // that list as well.
  EXPECT_EQ(curves->elementKind(), FieldKind::List);
  EXPECT_FALSE(curves->mayHoldRefs());
  // A plain struct is a record, where the component SlidingDoor above is not.
  EXPECT_TRUE(t.isRecord());
}
