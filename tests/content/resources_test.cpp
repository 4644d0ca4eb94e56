// Resource loading: records, text, caching, folders in order, async loads, broken files.
#include "tests/support/test_types.h"

using namespace content_test;

TEST_F(ContentTest, RecordsAndTextLoadByPathAndAreCached) {
  auto sword = Resources::Load<Passport>("Passports/Sword");
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->title, "Sword");
  EXPECT_EQ(sword->price, 120);
  EXPECT_EQ(sword->rarity, Rarity::Rare);
  // This compares pointers, not contents: the second load must return the very same object.
  EXPECT_EQ(Resources::Load<Passport>("Passports/Sword"), sword);
  // An asset can be asked for through its base type and still reports its real type. The addresses
  // are compared, so TypeOf has to return one lasting object for each type.
  EXPECT_EQ(Resources::Load<DataAsset>("Passports/Sword")->type, &TypeOf<Passport>());
  EXPECT_EQ(Resources::Load<TextAsset>("Passports/notes")->text, "Passports hold item records.\n");

  LogCapture cap;
  // The file is already cached as a Passport here, so the type has to be checked for cached assets
  // as well as for newly read ones.
  EXPECT_EQ(Resources::Load<Note>("Passports/Sword"), nullptr) << "a data asset of another type";
  EXPECT_NE(FindLine(cap, LogLevel::Error, {"Passports/Sword.json", "holds a Passport, not a Note"}), nullptr);

  // Unused assets are dropped; held ones stay.
  std::weak_ptr<TextAsset> notes = Resources::Load<TextAsset>("Passports/notes");
  // The text asset was returned as a temporary and is watched by a weak pointer, so nothing in the
  // test keeps it alive. The local sword pointer is what saves the Passport from being dropped.
  Resources::UnloadUnused();
  EXPECT_TRUE(notes.expired());
  EXPECT_EQ(Resources::Load<Passport>("Passports/Sword"), sword);
}

TEST_F(ContentTest, LoadAllSortsByPathAndSkipsOtherTypes) {
  std::vector<std::string> titles;
  for (auto& p : Resources::LoadAll<Passport>("Passports")) titles.push_back(p->title);
  // Subfolders are searched as well, and Bow takes the place of its path Extra/Bow, between Axe
  // and Shield.
  EXPECT_EQ(titles, (std::vector<std::string>{"Axe", "Bow", "Shield", "Sword"}))
      << "Axe, (Charm is a Note), Extra/Bow, Shield, Sword";
  EXPECT_EQ(Resources::LoadAll<Note>("Passports").size(), 1u);
  // A folder that does not exist gives an empty list, so callers can loop over the result without
  // a check.
  EXPECT_TRUE(Resources::LoadAll<Passport>("Nowhere").empty());
}

TEST_F(ContentTest, AsyncLoadFinishesOnALaterFrame) {
  auto request = Resources::LoadAsync<Template>("Templates/Bullet");
  // The call returns before the asset is ready and two frames are needed: the first moves the
  // progress above zero, the second finishes the load.
  EXPECT_FALSE(request->isDone());
  world.RunFrame(0.016f);
  EXPECT_FALSE(request->isDone());
  EXPECT_GT(request->progress(), 0.0f);
  world.RunFrame(0.016f);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->succeeded());
  EXPECT_EQ(request->asset()->name(), "Bullet");

  LogCapture cap;
  auto missing = Resources::LoadAsync<Template>("Templates/Nope");
  world.RunFrame(0.016f);
  world.RunFrame(0.016f);
  // A failed load still ends as done, on the same second frame, so code that waits for isDone does
  // not wait forever. Callers have to ask succeeded to learn the outcome.
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->succeeded());
  EXPECT_EQ(cap.Count(LogLevel::Error, "Templates/Nope"), 1);
}

TEST_F(ContentTest, BrokenFilesNameTheFileAndTheRestLoads) {
  struct Case {
    const char* name;
    // Each loader reduces its result to a bool, which lets templates, records and scenes share one
    // table although they report failure differently: null for assets, an invalid handle for
    // scenes.
    std::function<bool()> load;  // true when something loaded
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"bad syntax", [] { return Resources::Load<Template>("Broken/Syntax") != nullptr; }, "Broken/Syntax.json", "parse error"},
      {"bad shape", [] { return Resources::Load<Template>("Broken/Shape") != nullptr; }, "Broken/Shape.json",
       "\"children\" must be a list"},
      {"bad scene", [] { return SceneManager::LoadScene("Broken", LoadSceneMode::Additive).IsValid(); }, "Scenes/Broken.json",
       "\"components\" must be a list"},
      {"bad field", [] { return Resources::Load<Passport>("Broken/WrongType") != nullptr; }, "Broken/WrongType.json",
       "price: expected an integer, got string"},
      {"no type", [] { return Resources::Load<Passport>("Broken/NoType") != nullptr; }, "Broken/NoType.json",
       "needs a \"type\""},
      {"missing", [] { return Resources::Load<Template>("Templates/Nope") != nullptr; }, "Templates/Nope", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for every case keeps an error logged by one file from satisfying the check for
    // the next.
    LogCapture cap;
    EXPECT_FALSE(c.load());
    EXPECT_NE(FindLine(cap, LogLevel::Error, {c.file, c.problem}), nullptr);
    // The second attempt must fail as well; a half-read asset left in the cache by the first would
    // be returned here.
    EXPECT_FALSE(c.load()) << "failures are not cached as successes";
  }
  EXPECT_NE(Resources::Load<Template>("Templates/Turret"), nullptr);
  EXPECT_TRUE(SceneManager::LoadScene("Arena", LoadSceneMode::Additive).IsValid());
  // This test creates no scene of its own, so the 1 is Arena alone, even though Broken was tried
  // twice.
  EXPECT_EQ(SceneManager::sceneCount(), 1) << "the broken scene left nothing behind";
}

TEST_F(ContentTest, UnknownComponentTypesAndFieldsWarnOncePerFile) {
  LogCapture cap;
  auto odd = Resources::Load<Template>("Templates/Unknown");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "unknown component type 'Laser'"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "unknown field 'Gun.colour'"), 1);
  // The error gives the file, then the object path with the component, then the field, which is
  // enough to find the faulty entry in a nested template.
  EXPECT_NE(FindLine(cap, LogLevel::Error, {"Templates/Unknown.json", "Sub/Gun", "damage: expected a number"}), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);

  GameObject* copy = Instantiate(odd);
  Instantiate(odd);
  // The three entries are the two warnings and one error from loading. Problems are reported while
  // the file is read, so further copies stay silent.
  EXPECT_EQ(cap.Entries().size(), 3u) << "instantiating logs nothing more";
  EXPECT_EQ(copy->GetComponent<Gun>()->damage, 3) << "the rest of the entry still applies";
  Gun* sub = copy->transform()->Find("Sub")->gameObject()->GetComponent<Gun>();
  // The rejected damage value costs that one field: the Gun on Sub is still created and holds 10.
  EXPECT_EQ(sub->damage, 10);
  EXPECT_FALSE(sub->target) << "a reference to a skipped component reads as none";
}
