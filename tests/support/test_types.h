/*
 * Supplies components and plain records whose reflected fields, references, events and methods let
 * content tests check how objects are built from files. The test fixture resets process state,
 * points content at the test folder, registers the types by name and empties a shared log. Awake
 * methods then append to that log or copy field values, so a test can see both the order of the
 * Awake calls and what was already set when they ran.
 */
#pragma once

// Small components and records the content tests build from fixture files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/process/process_state.h"
#include "engine/reflect/reflect.h"

namespace content_test {

using namespace engine;

/// Names of components in the order their Awake ran.
inline std::vector<std::string>& AwakeLog() {
  // One list shared by every source file that includes this header. It outlives a single test,
  // which is why ContentTest clears it in SetUp.
  static std::vector<std::string> log;
  return log;
}

struct Muzzle : Behaviour {
  Vector3 offset;
  void Awake() override { AwakeLog().push_back(name() + "/Muzzle"); }
  static void Reflect(TypeBuilder<Muzzle>& t) { t.Field("offset", &Muzzle::offset); }
};

struct Gun : Behaviour {
  float damage = 10;
  Ref<GameObject> target;
  Ref<Muzzle> muzzle;
  AssetRef<Template> bullet;
  std::vector<Ref<GameObject>> spares;
  float heat = 0;  // runtime only
  // Stays -1 until Awake runs, then keeps the damage of that moment: a file value of 25 gives 25,
  // while one applied too late leaves the default 10 here.
  float damageAtAwake = -1;
  bool muzzleAtAwake = false;

  void Awake() override {
    damageAtAwake = damage;
    muzzleAtAwake = static_cast<bool>(muzzle);
    AwakeLog().push_back(name() + "/Gun");
  }
  static void Reflect(TypeBuilder<Gun>& t) {
    // heat is named as a field and then excluded, unlike the two AtAwake members, which are not
    // reflected at all.
    t.Field("damage", &Gun::damage)
        .Field("target", &Gun::target)
        .Field("muzzle", &Gun::muzzle)
        .Field("bullet", &Gun::bullet)
        .Field("spares", &Gun::spares)
        .Field("heat", &Gun::heat)
        .Exclude("heat");
  }
};

/// Reads its sibling Gun in Awake: the sibling must exist with its fields set by then.
struct Sensor : Behaviour {
  // Still -1 if no sibling Gun was found; 10 means the Gun was there but kept its default damage.
  float seenDamage = -1;
  void Awake() override {
    if (Gun* g = GetComponent<Gun>()) seenDamage = g->damage;
    AwakeLog().push_back(name() + "/Sensor");
  }
};

struct Driver : Behaviour {
  Ref<Gun> gun;
  Ref<Transform> aim;
  Ref<GameObject> outside;
  static void Reflect(TypeBuilder<Driver>& t) {
    t.Field("gun", &Driver::gun).Field("aim", &Driver::aim).Field("outside", &Driver::outside);
  }
};

struct Lamp : Behaviour {
  float brightness = 0;
  int toggles = 0;
  void SetBrightness(float b) { brightness = b; }
  void Toggle() { ++toggles; }
  // Only methods are reflected, one with a float argument and one without, so brightness and
  // toggles change through calls and not as fields.
  static void Reflect(TypeBuilder<Lamp>& t) { t.Method("SetBrightness", &Lamp::SetBrightness).Method("Toggle", &Lamp::Toggle); }
};

struct Button : Behaviour {
  ContentEvent onClick;
  static void Reflect(TypeBuilder<Button>& t) { t.Field("onClick", &Button::onClick); }
};

struct Floor : Behaviour {
  void Awake() override { AwakeLog().push_back(name() + "/Floor"); }
};

enum class Rarity { Common, Rare, Epic };

struct Passport {
  std::string title;
  int price = 0;
  Rarity rarity = Rarity::Common;
  static void Reflect(TypeBuilder<Passport>& t) {
    t.Field("title", &Passport::title).Field("price", &Passport::price).Field("rarity", &Passport::rarity);
  }
};

struct Note {
  std::string text;
  static void Reflect(TypeBuilder<Note>& t) { t.Field("text", &Note::text); }
};

/// A nested record whose owner starts it with values of its own.
struct Limit {
  float low = 0, high = 0, bounce = 0;
  static void Reflect(TypeBuilder<Limit>& t) {
    t.Field("low", &Limit::low).Field("high", &Limit::high).Field("bounce", &Limit::bounce);
  }
};
struct Hinge : Behaviour {
  // Differs from Limit's own zeros, so a test can tell whether a field left out of the file kept
  // the owner's value (bounce 0.5) or fell back to 0.
  Limit limit{-45, 45, 0.5f};
  static void Reflect(TypeBuilder<Hinge>& t) { t.Field("limit", &Hinge::limit); }
};

inline void RegisterTestTypes() {
  TypeRegistry::Register<Hinge>("Hinge");
  TypeRegistry::Register<Muzzle>("Muzzle");
  TypeRegistry::Register<Gun>("Gun");
  TypeRegistry::Register<Sensor>("Sensor");
  TypeRegistry::Register<Driver>("Driver");
  TypeRegistry::Register<Lamp>("Lamp");
  TypeRegistry::Register<Button>("Button");
  TypeRegistry::Register<Floor>("Floor");
  TypeRegistry::Register<Passport>("Passport");
  TypeRegistry::Register<Note>("Note");
  TypeRegistry::RegisterEnum<Rarity>("Rarity", {{"Common", Rarity::Common}, {"Rare", Rarity::Rare}, {"Epic", Rarity::Epic}});
}

/// One world per test, content read from the test fixtures, nothing cached from earlier tests.
class ContentTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    Content::SetRoot(std::string(SANDBOX_CONTENT_DIR) + "/Tests/Content");
    RegisterTestTypes();
    AwakeLog().clear();
  }

  std::shared_ptr<Template> LoadTemplate(const std::string& path) {
    // A failed load is recorded without ending the test, and null is returned, so callers must be
    // ready for it.
    auto t = Resources::Load<Template>(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }

  World world;
};

/// The first line of a level containing every piece of text, or null.
inline const LogEntry* FindLine(const LogCapture& cap, LogLevel level, std::initializer_list<std::string_view> parts) {
  for (const LogEntry& e : cap.Entries()) {
    if (e.level != level) continue;
    // Starts true, so an empty list of parts matches the first line of the level. The parts may
    // occur in any order.
    bool all = true;
    for (auto p : parts) all = all && e.message.find(p) != std::string::npos;
    if (all) return &e;
  }
  return nullptr;
}

}  // namespace content_test
