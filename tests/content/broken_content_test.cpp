// Content that is wrong in ways a hand edit or a bad tool makes: numbers out of range, wrong
// types, nesting far too deep, templates that lead back to themselves. Each is a logged error
// naming the file, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "engine/content/object_tree_reader.h"
#include "tests/support/test_types.h"
#include "tests/support/temp_dir.h"

namespace content_test {
namespace {

/// Copies the template it names under itself on Awake, as a character does with its ragdoll.
struct Spawner : Behaviour {
  AssetRef<Template> spawn;
  // Not listed in Reflect, so a content file has no field for it. Awake fills it in.
  Ref<GameObject> made;
  void Awake() override {
    // The copy is made inside Awake, so a Spawner in the copy wakes and copies in turn before the
    // outer Instantiate has returned. A template that leads back to itself would go on like this
    // without end.
    if (auto t = spawn.Get()) made = Instantiate(*t, transform());
  }
  // The field name has to match the "spawn" key that SpawnerTemplate writes.
  static void Reflect(TypeBuilder<Spawner>& t) { t.Field("spawn", &Spawner::spawn); }
};

// A content root of files written by the test.
class BrokenContentTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    TypeRegistry::Register<Spawner>("Spawner");
    // The content root is shared by the whole process, so the old value is saved before it is
    // replaced.
    oldRoot_ = Content::Root();
    Content::SetRoot(dir_.Path().string());
  }
  // Without this, later tests in the same process would look for content in this test's temporary
  // folder.
  void TearDown() override { Content::SetRoot(oldRoot_); }

  void Write(const std::string& path, const std::string& text) {
    const auto file = dir_.Path() / (path + ".json");
    // Paths such as "Templates/Hero" need their folder made first, as opening a file for writing
    // does not create it.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be loaded right after.
    std::ofstream(file) << text;
  }
  /// An object chain `levels` deep whose innermost object holds `leaf`.
  static std::string Chain(int levels, const std::string& leaf) {
    // Chain(2, "") gives two objects, one inside the other, with an empty innermost child list. A
    // level adds two steps of JSON nesting, an object and an array, so 100 levels cost about 200
    // of the 256 allowed.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
    text += leaf;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
  }
  static std::string SpawnerTemplate(const std::string& name, const std::string& spawns) {
    // The "@" marks the string as a reference to another asset. The files name each other only in
    // a field, not as nested children, so they load without a loop and meet it only when
    // instantiated.
    return R"({"name": ")" + name + R"(", "components": [{"type": "Spawner", "fields": {"spawn": "@)" + spawns + R"("}}]})";
  }

  test::TempDir dir_;
  std::string oldRoot_;
  // Declared last, so it is destroyed first, while the folder and the saved root still exist.
  World world;
};

TEST_F(BrokenContentTest, BadValuesAreReportedWithTheFile) {
  struct Case {
    const char* name;
    std::string text;
    std::function<bool(const std::string& path)> load;  // true when something loaded
    bool loads;                                          // a skipped field leaves the rest usable
    const char* problem;
  };
  auto tmpl = [](const std::string& p) { return Resources::Load<Template>(p) != nullptr; };
  auto record = [](const std::string& p) { return Resources::Load<Passport>(p) != nullptr; };
  auto scene = [](const std::string& p) { return Resources::Load<SceneAsset>(p) != nullptr; };
  // The brackets are balanced, so depth is the only thing wrong with this text: 300 levels against
  // a limit of 256.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38. 1e400 does not even
  // fit a double, so the parser reports it. 4294967299 is 2^32 + 3 and would pass as layer 3 if
  // cut to 32 bits. A bad component field is skipped and the template still loads, but a bad field
  // in a record refuses the whole record.
  const Case cases[] = {
      {"HugePosition", R"({"name": "Box", "transform": {"position": [0, 1e39, 0]}})", tmpl, false,
       "Box: transform position[1]: 1e+39 is out of range for a float"},
      {"OverflowingScale", R"({"name": "Box", "transform": {"scale": [1e400, 1, 1]}})", tmpl, false, "number overflow"},
      {"WideLayer", R"({"name": "Box", "layer": 4294967299})", tmpl, false, "\"layer\" must be a layer name or a number 0-31"},
      {"HugeField", R"({"name": "Box", "components": [{"type": "Gun", "fields": {"damage": 1e300}}]})", tmpl, true,
       "Box/Gun: damage: 1e+300 is out of range for a float (skipped)"},
      {"TextField", R"({"name": "Box", "components": [{"type": "Gun", "fields": {"damage": "lots"}}]})", tmpl, true,
       "Box/Gun: damage: expected a number, got string (skipped)"},
      {"OverridePathNumber", R"({"name": "Box", "children": [{"template": "Plain", "overrides": [
         {"path": 5, "type": "Gun", "fields": {}}]}]})", tmpl, false, "override: \"path\" must be a string"},
      {"DeepTemplate", "{\"name\": \"Box\", \"children\": " + deep + "}", tmpl, false, "nested deeper than 256 levels"},
      {"HugePrice", R"({"type": "Passport", "data": {"price": 1e300}})", record, false,
       "price: 1e+300 is out of range for an int"},
      {"UnknownRarity", R"({"type": "Passport", "data": {"rarity": 9}})", record, false, "rarity: 9 is not a value of Rarity"},
      {"DeepRecord", "{\"type\": \"Passport\", \"data\": " + deep + "}", record, false, "nested deeper than 256 levels"},
      {"HugeSceneRotation", R"({"objects": [{"name": "Sun", "transform": {"rotation": [0, 0, 0, -1e300]}}]})", scene, false,
       "Sun: transform rotation[3]: -1e+300 is out of range for a float"},
      {"DeepScene", "{\"objects\": " + deep + "}", scene, false, "nested deeper than 256 levels"},
  };
  // OverridePathNumber nests this template. It has to exist, or the missing file would be reported
  // as well as the bad override.
  Write("Plain", R"({"name": "Plain", "components": [{"type": "Gun"}]})");
  for (const Case& c : cases) Write(c.name, c.text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture cap;
    EXPECT_EQ(c.load(c.name), c.loads);
    EXPECT_NE(FindLine(cap, LogLevel::Error, {std::string(c.name) + ".json", c.problem}), nullptr);
    // Exactly one error: a fault must not set off a string of follow-up messages.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  }
}

TEST_F(BrokenContentTest, NestingBeyondTheLimitsIsRefused) {
  // Objects nested through templates: each file is well within the JSON limit, together too deep.
  const int perFile = 100;
  Write("Deep3", Chain(perFile, ""));
  // Depth adds up across files: Deep3 has 100 objects in a line, Deep2 reaches 200 and Deep1
  // reaches 300, which passes the limit of 256.
  Write("Deep2", Chain(perFile, R"({"template": "Deep3"})"));
  Write("Deep1", Chain(perFile, R"({"template": "Deep2"})"));
  // Template files nesting one another in a long line.
  const int files = detail::kMaxNestedTemplates + 5;
  // Each file nests the next, and the last one nests nothing. The line is therefore too long but
  // not a loop, and the length limit has to catch it.
  for (int i = 0; i < files; ++i)
    Write("Line" + std::to_string(i), i + 1 < files ? R"({"children": [{"template": "Line)" + std::to_string(i + 1) + R"("}]})"
                                                     : R"({"name": "End"})");
  struct Case {
    const char* path;
    const char* problem;
  };
  for (const Case& c : {Case{"Deep1", "objects are nested deeper than 256 levels"},
                        Case{"Line0", "templates nest more than 64 files deep: Line0 -> Line1 -> "}}) {
    SCOPED_TRACE(c.path);
    LogCapture cap;
    Resources::Load<Template>(c.path);
    EXPECT_NE(FindLine(cap, LogLevel::Error, {c.problem}), nullptr);
  }
  // Loaded after Deep1 has failed, so this also shows that the failure does not spoil the
  // templates it passed through.
  EXPECT_NE(Resources::Load<Template>("Deep2"), nullptr) << "two files' worth of depth is fine";
}

TEST_F(BrokenContentTest, NestedTemplatesThatLeadBackAreRefusedWithTheChain) {
  Write("Self", R"({"name": "Self", "children": [{"template": "Self"}]})");
  Write("Ping", R"({"name": "Ping", "children": [{"template": "Pong"}]})");
  Write("Pong", R"({"name": "Pong", "children": [{"template": "Ping"}]})");
  // Outer is not part of the loop but nests a template that is, next to a healthy child.
  Write("Outer", R"({"name": "Outer", "children": [{"template": "Ping"}, {"name": "Kept"}]})");
  struct Case {
    const char* path;
    const char* chain;
  };
  // The chain begins at the template that was asked for, so the same two files give a different
  // text for Ping and for Pong.
  for (const Case& c : {Case{"Self", "Self -> Self"}, Case{"Ping", "Ping -> Pong -> Ping"}, Case{"Pong", "Pong -> Ping -> Pong"}}) {
    SCOPED_TRACE(c.path);
    LogCapture cap;
    EXPECT_EQ(Resources::Load<Template>(c.path), nullptr);
    EXPECT_NE(FindLine(cap, LogLevel::Error, {"lead back to", c.chain}), nullptr);
  }
  // A template outside the loop only loses the looping part, as with any nested template that fails.
  LogCapture cap;
  auto outer = Resources::Load<Template>("Outer");
  ASSERT_NE(outer, nullptr);
  // The two nodes are Outer itself and Kept. The child that nested Ping is gone.
  EXPECT_EQ(outer->tree().nodes.size(), 2u);
  EXPECT_NE(FindLine(cap, LogLevel::Error, {"Outer.json", "nested template Ping did not load"}), nullptr);
  // Loading Outer went through Ping and Pong again. A half-read Pong kept from that run would be
  // returned here instead of null.
  EXPECT_EQ(Resources::Load<Template>("Pong"), nullptr) << "no member of the loop is cached half-read";
}

TEST_F(BrokenContentTest, InstantiatingATemplateThatCopiesItselfStopsWithTheChain) {
  Write("Templates/Hero", SpawnerTemplate("Hero", "Templates/Hero"));
  Write("Templates/Body", SpawnerTemplate("Body", "Templates/Rag"));
  Write("Templates/Rag", SpawnerTemplate("Rag", "Templates/Body"));
  Write("Templates/Rider", SpawnerTemplate("Rider", "Templates/Horse"));
  Write("Templates/Horse", R"({"name": "Horse"})");
  struct Case {
    const char* path;
    const char* chain;  // null: no loop
    int copies;         // objects made in all
  };
  // Hero makes 1 object, as its first copy of itself is refused. Body makes 2: Body, then Rag,
  // whose copy of Body is refused. Rider also makes 2, itself and a plain Horse, which shows that
  // ordinary spawning is not mistaken for a loop.
  for (const Case& c : {Case{"Templates/Hero", "Templates/Hero -> Templates/Hero", 1},
                        Case{"Templates/Body", "Templates/Body -> Templates/Rag -> Templates/Body", 2},
                        Case{"Templates/Rider", nullptr, 2}}) {
    SCOPED_TRACE(c.path);
    LogCapture cap;
    GameObject* copy = Instantiate(Resources::Load<Template>(c.path));
    // The loop stops only the inner copy. The outermost Instantiate still returns its object.
    ASSERT_NE(copy, nullptr);
    int made = 0;
    // Spawned copies are parented to their spawner, so following the first child counts the whole
    // line.
    for (Transform* t = copy->transform(); t; t = t->childCount() ? t->GetChild(0) : nullptr) ++made;
    EXPECT_EQ(made, c.copies);
    if (c.chain) {
      EXPECT_NE(FindLine(cap, LogLevel::Error, {"leads back to itself", c.chain}), nullptr);
    } else {
      EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    }
  }
}

// The depth limits on content files do not apply to objects built in code. A copy that called
// itself once per level could run out of stack at this depth.
TEST_F(BrokenContentTest, ObjectsChainedThousandsDeepInCodeCopyWhole) {
  const int depth = 20000;
  GameObject* root = GameObject::Create("Top");
  Transform* at = root->transform();
  // Starts at 1 because the root is already the first of the 20000 objects.
  for (int i = 1; i < depth; ++i) at = GameObject::Create("Link", at)->transform();
  // Marks the deepest object with a value, so the test can tell that the copy kept components and
  // their data to the very end.
  at->gameObject()->AddComponent<Gun>()->damage = 7;

  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  int levels = 0;
  Transform* last = nullptr;
  // Walks in a loop rather than by recursion, for the same reason of depth. `last` ends on the
  // deepest object, as it is set before `t` turns null.
  for (Transform* t = copy->transform(); t; t = t->childCount() ? t->GetChild(0) : nullptr, ++levels) last = t;
  EXPECT_EQ(levels, depth);
  ASSERT_NE(last->gameObject()->GetComponent<Gun>(), nullptr);
  EXPECT_EQ(last->gameObject()->GetComponent<Gun>()->damage, 7);
}

}  // namespace
}  // namespace content_test
