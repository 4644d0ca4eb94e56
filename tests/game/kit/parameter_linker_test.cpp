// The parameter linker: named members and animator parameters copied every frame, set up again
// after a parent change, bad links skipped.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/kit/kit_types.h"
#include "game/kit/parameter_linker_controller.h"
#include "tests/support/anim_test_util.h"

using namespace engine;
using namespace game;

namespace {

// Drives the parameter linker through whole frames and reads what arrives at the targets. Gauge is
// the usual target and Engine the usual source; both expose their members through reflection under
// registered names. A link names an object path, a component type and a member for each side. The
// fixture puts linker, engine and gauge side by side under one parent, which is why the paths
// start with "../". Tests fill Links, set source values and run a frame, in which the links are
// resolved if needed and copied in order.
struct Gauge : Behaviour {
  int count = 0;
  std::string label;
  float level = 0;
  std::string shown;
  const std::string& Shown() const { return shown; }
  void SetShown(const std::string& s) { shown = s; }
  static void Reflect(TypeBuilder<Gauge>& t) {
    t.Field("count", &Gauge::count).Field("label", &Gauge::label).Field("level", &Gauge::level).Property("Shown", &Gauge::Shown, &Gauge::SetShown);
  }
};

struct Engine : Behaviour {
  float speed = 0;
  // Lets a link walk through one component into another, as in partner.count. Where a test leaves
  // it empty, such a path leads nowhere.
  Ref<Gauge> partner;
  Ref<Transform> anchor;
  static void Reflect(TypeBuilder<Engine>& t) {
    t.Field("speed", &Engine::speed).Field("partner", &Engine::partner).Field("anchor", &Engine::anchor);
  }
};

// Fills only the paths, types and member names. Entry points and animator parameter kinds keep
// their defaults; a test that needs others sets them on the result.
ParameterLink Link(std::string srcPath, std::string srcType, std::string srcName, std::string dstPath, std::string dstType,
                   std::string dstName) {
  ParameterLink l;
  l.SourceObjectPath = std::move(srcPath);
  l.SourceComponentType = std::move(srcType);
  l.SourceParameterName = std::move(srcName);
  l.TargetObjectPath = std::move(dstPath);
  l.TargetComponentType = std::move(dstType);
  l.TargetParameterName = std::move(dstName);
  return l;
}

class Linker : public ::testing::Test {
 protected:
  Linker() {
    RegisterKitTypes();
    // Links look components up by these registered names, so they say LinkGauge and LinkEngine,
    // not the names of the structs.
    TypeRegistry::Register<Gauge>("LinkGauge");
    TypeRegistry::Register<Engine>("LinkEngine");
    GameObject* root = GameObject::Create("Machine");
    linkerGo = GameObject::Create("Linker", root->transform());
    engineGo = GameObject::Create("Engine", root->transform());
    gaugeGo = GameObject::Create("Gauge", root->transform());
    engine = engineGo->AddComponent<Engine>();
    gauge = gaugeGo->AddComponent<Gauge>();
    linker = linkerGo->AddComponent<ParameterLinkerController>();
  }
  void Frame() { world.RunFrame(1.0f / 60.0f); }

  World world;
  GameObject* linkerGo = nullptr;
  GameObject* engineGo = nullptr;
  GameObject* gaugeGo = nullptr;
  Engine* engine = nullptr;
  Gauge* gauge = nullptr;
  ParameterLinkerController* linker = nullptr;
};

}  // namespace

TEST_F(Linker, CopiesNamedMembersEveryFrameConvertedToTheTargetType) {
  linker->Links = {Link("../Engine", "LinkEngine", "speed", "../Gauge", "LinkGauge", "count"),
                   Link("../Engine", "LinkEngine", "speed", "../Gauge", "LinkGauge", "label"),
                   Link("../Engine", "LinkEngine", "speed", "../Gauge", "LinkGauge", "Shown"),
                   Link("../Engine", "LinkEngine", "partner.count", "../Gauge", "LinkGauge", "level")};
  // The partner is the same gauge the first link writes to, so the last link reads back a value
  // written earlier in the frame.
  engine->partner = Ref<Gauge>(gauge);
  struct Case {
    float speed;
    int count;
    const char* text;
  };
  // Each frame the count written by the first link is read back by the last (links run in order).
  for (Case c : {Case{2.7f, 3, "2.70"}, Case{3.14159f, 3, "3.14"}, Case{-0.001f, 0, "0.00"}, Case{12.5f, 12, "12.50"}}) {
    engine->speed = c.speed;
    Frame();
    EXPECT_EQ(gauge->count, c.count) << c.speed << " rounds to the nearest whole number (half to even)";
    // -0.001 must come out as 0.00, without the minus sign.
    EXPECT_EQ(gauge->label, c.text) << "a float into text: two decimals";
    EXPECT_EQ(gauge->shown, c.text) << "through a property as well";
    EXPECT_FLOAT_EQ(gauge->level, static_cast<float>(c.count)) << "through a member path";
  }
}

TEST_F(Linker, NumberTextIsTheSameUnderAnyLocale) {
  // The returned text may be overwritten by the next setlocale call, so it is copied before the
  // locale changes.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
    // A locale not installed on the machine gives null and is passed over; "C" is available
    // everywhere, so the checks run at least once. German and French write a decimal comma, which
    // would turn 3.14 into 3,14.
    if (!std::setlocale(LC_ALL, name)) continue;
    EXPECT_EQ(FormatTwoDecimals(3.14159), "3.14") << name;
    EXPECT_EQ(FormatTwoDecimals(-1234.5), "-1234.50") << name;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(Linker, AnimatorParametersByKindAndATriggerNameReadsTheAnimatorsMembers) {
  engine::test::Rig rig;
  // Moved next to the linker so that "../Rig" finds it.
  rig.root->transform()->SetParent(linkerGo->transform()->parent());
  rig.animator->SetRuntimeAnimatorController(engine::test::Controller(
      R"({"parameters": [{"name": "Speed", "type": "Float"}, {"name": "Gear", "type": "Int"}, {"name": "On", "type": "Bool"},
                         {"name": "speed", "type": "Trigger"}],
          "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
      {}));
  // This is the animator's own speed, apart from its Float parameter "Speed" and its Trigger
  // "speed". The names differ only in case, so lookup must respect case.
  rig.animator->SetSpeed(1.5f);
  linker->Links = {Link("../Engine", "LinkEngine", "speed", "../Rig", "Animator", "Speed"),
                   Link("../Engine", "LinkEngine", "speed", "../Rig", "Animator", "Gear"),
                   Link("../Engine", "LinkEngine", "speed", "../Rig", "Animator", "On"),
                   Link("../Rig", "Animator", "Gear", "../Gauge", "LinkGauge", "label"),
                   Link("../Rig", "Animator", "speed", "../Gauge", "LinkGauge", "level")};
  linker->Links[0].TargetAnimatorParameterType = AnimatorParameterType::Boolean;  // stale: set-up starts over
  engine->speed = 1;
  Frame();
  EXPECT_FLOAT_EQ(rig.animator->GetFloat("Speed"), 1);
  EXPECT_EQ(rig.animator->GetInteger("Gear"), 1);
  EXPECT_TRUE(rig.animator->GetBool("On"));
  // Gear was written by the second link earlier in this frame. Being an integer it becomes "1",
  // not "1.00".
  EXPECT_EQ(gauge->label, "1") << "an integer parameter into text";
  EXPECT_FLOAT_EQ(gauge->level, 1.5f) << "a trigger of the name: the animator's own member";
  EXPECT_EQ(linker->Links[0].TargetAnimatorParameterType, AnimatorParameterType::Float);
  EXPECT_EQ(linker->Links[4].SourceAnimatorParameterType, AnimatorParameterType::None);
  engine->speed = 3.6f;
  Frame();
  // 3.6 goes to the nearest whole number, 4, and is not cut down to 3.
  EXPECT_EQ(rig.animator->GetInteger("Gear"), 4);
  EXPECT_EQ(gauge->label, "4");
}

TEST_F(Linker, SetsUpAgainWhenMovedAndSkipsLinksThatResolveToNothing) {
  // The first three links fail in different ways: an unknown component type, a missing object, and
  // a member path through the partner, which is not set here. All of them aim at count, so its
  // staying 0 shows that none wrote.
  linker->Links = {Link("../Gauge", "NoSuchType", "count", "../Gauge", "LinkGauge", "count"),
                   Link("../Missing", "LinkEngine", "speed", "../Gauge", "LinkGauge", "count"),
                   Link("../Engine", "LinkEngine", "partner.count", "../Gauge", "LinkGauge", "count"),
                   Link("../Engine", "LinkEngine", "speed", "../Gauge", "LinkGauge", "level")};
  linker->Links[3].TargetAnimatorParameterType = AnimatorParameterType::Float;  // stale: no animator there
  engine->speed = 4;
  Frame();
  EXPECT_FLOAT_EQ(gauge->level, 4) << "the good link works beside the broken ones";
  EXPECT_EQ(gauge->count, 0);

  // Another machine: after the move the same paths name its parts.
  GameObject* other = GameObject::Create("Other");
  auto* otherEngine = GameObject::Create("Engine", other->transform())->AddComponent<Engine>();
  auto* otherGauge = GameObject::Create("Gauge", other->transform())->AddComponent<Gauge>();
  otherEngine->speed = 9;
  // Only the linker moves and its links stay as they are. The same relative paths now lead to
  // other objects, so what was resolved before has to be resolved anew.
  linkerGo->transform()->SetParent(other->transform());
  Frame();
  EXPECT_FLOAT_EQ(otherGauge->level, 9);
  EXPECT_FLOAT_EQ(gauge->level, 4) << "the old target is no longer written";
}

TEST_F(Linker, CustomEntryPointComesFromAComponentMember) {
  GameObject* far = GameObject::Create("Far");
  auto* farGauge = GameObject::Create("Gauge", far->transform())->AddComponent<Gauge>();
  GameObject* hub = GameObject::Create("Hub", far->transform());
  engine->anchor = Ref<Transform>(hub->transform());
  linker->CustomEntryComponent = Ref<Object>(engine);
  linker->CustomEntryParameter = "anchor";
  ParameterLink l = Link("../Engine", "LinkEngine", "speed", "../Gauge", "LinkGauge", "level");
  // Only the target side starts from the custom entry point, Hub, where "../Gauge" is the gauge
  // under Far. The source path still starts from the linker.
  l.TargetEntryPoint = EntryPointMode::CustomEntryPoint;
  linker->Links = {l};
  engine->speed = 2;
  Frame();
  EXPECT_EQ(linker->customEntryPoint.Get(), hub->transform());
  EXPECT_FLOAT_EQ(farGauge->level, 2);
  EXPECT_FLOAT_EQ(gauge->level, 0);

  LogCapture log;
  linker->CustomEntryParameter = "speed";  // not a component
  // Called directly so that exactly one set-up pass is logged. The entry point found earlier must
  // be cleared, not kept, when the member turns out to be a number.
  linker->InitLinks();
  EXPECT_FALSE(linker->customEntryPoint);
  EXPECT_EQ(log.Count(LogLevel::Error, "not a component"), 1);
}
