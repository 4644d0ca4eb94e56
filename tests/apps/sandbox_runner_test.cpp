// The game runner as a player runs it: a headless session, twice, and bad command lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int code;
  std::string output;
};

RunResult Sandbox(const std::string& args) {
  std::string cmd = std::string(SANDBOX_BINARY) + " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs the game as an unprivileged user when this is root, for whom chmod stops nothing.
// Code 77 when that user cannot be taken.
RunResult SandboxUnprivileged(const std::vector<std::string>& args) {
  RunResult r{-1, {}};
  int fds[2];
  if (pipe(fds) != 0) return r;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    std::vector<char*> argv{const_cast<char*>(SANDBOX_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::array<char, 4096> buf{};
  for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) r.output.append(buf.data(), static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string StoredRecord(const std::filesystem::path& dir) {
  auto store = engine::PreferenceStore::Open((dir / "prefs.sqlite").string());
  return store ? store->GetString("PLAYER_DATA", "") : "";
}

std::string StoredRecord(const engine::test::TempDir& dir) { return StoredRecord(dir.Path()); }

}  // namespace

TEST(SandboxRunner, BootsTheGameAndASecondRunReadsTheRecordBack) {
  engine::test::TempDir data;
  std::string args = "--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() +
                     " --frames 120 --language English";
  RunResult first = Sandbox(args);
  ASSERT_EQ(first.code, 0) << first.output;
  for (const char* line : {"Set locale: English (en)", "Loaded successful", "analytics: Level1", "session over"})
    EXPECT_NE(first.output.find(line), std::string::npos) << line << "\n" << first.output;
  EXPECT_NE(StoredRecord(data).find("\"Experience\":1,"), std::string::npos) << StoredRecord(data);

  RunResult second = Sandbox(args);
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_NE(StoredRecord(data).find("\"Experience\":2,"), std::string::npos) << StoredRecord(data);
}

TEST(SandboxRunner, BadInputGivesAClearMessageAndANonZeroExit) {
  engine::test::TempDir data;
  struct Case {
    std::string args;
    int code;
    const char* says;
  };
  std::string dataArg = " --data-dir " + data.Path().string();
  const Case cases[] = {
      {"--frames lots" + dataArg, 2, "bad argument"},
      {"--unknown" + dataArg, 2, "usage"},
      // An empty or missing data folder is a bad argument, not the home folder.
      {"--data-dir \"\"", 2, "bad argument \"--data-dir\""},
      {"--frames 5 --data-dir", 2, "bad argument \"--data-dir\""},
      {"--session \"\"" + dataArg, 2, "bad argument \"--session\""},
      {"--content " + data.Path().string() + dataArg, 1, "no session"},
      {"--content " + data.Path().string() + " --session " + std::string(SANDBOX_CONTENT_DIR) +
           "/Sessions/default.json" + dataArg,
       1, "base scene"},
  };
  for (const Case& c : cases) {
    RunResult r = Sandbox(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST(SandboxRunner, TheDefaultSessionFillsThePocketAndTheNextRunRestoresIt) {
  engine::test::TempDir data;
  std::string args = "--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() +
                     " --language English";
  auto pocketLines = [](const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("sandbox: pocket: "); at != std::string::npos; at = out.find("sandbox: pocket: ", at + 1))
      lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
  };
  RunResult first = Sandbox(args);
  ASSERT_EQ(first.code, 0) << first.output;
  auto before = pocketLines(first.output);
  ASSERT_EQ(before.size(), 2u) << first.output;
  EXPECT_EQ(before[0], "sandbox: pocket: empty");
  EXPECT_NE(before[1].find("Sword_Small_03"), std::string::npos) << before[1];
  EXPECT_NE(before[1].find("SM_Wep_Revolver_01"), std::string::npos) << before[1];
  EXPECT_EQ(before[1].find("Axe_Large_01"), std::string::npos) << "the axe stays in the level";

  RunResult second = Sandbox(args);
  ASSERT_EQ(second.code, 0) << second.output;
  auto after = pocketLines(second.output);
  ASSERT_FALSE(after.empty()) << second.output;
  EXPECT_EQ(after[0], before[1]) << "the second run starts with the pocket the first one left";
}

TEST(SandboxRunner, TheDefaultSessionShowsTheInventoryAndNpcsFightingToTheDeath) {
  engine::test::TempDir data;
  RunResult r = Sandbox("--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() +
                        " --language English");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" hit for "), std::string::npos) << "the strikes reach their targets";

  // "sandbox: <kind> <id> <what> ..." lines, in order, per NPC.
  const std::set<std::string> humans = {"BikerQuibbet", "VosselYellow", "YellowGirl"};
  const std::set<std::string> enemies = {"ZombieOstrelle", "MutantGuy", "Big_Ork"};
  struct Story {
    std::vector<std::string> verbs;
    std::set<std::string> foes;  // kinds it spotted, chased or struck
  };
  std::map<std::string, Story> stories;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(line.find(']') + 1));
    std::string tag, kind, id, verb, foe;
    words >> tag >> kind >> id >> verb >> foe;
    if (tag != "sandbox:" || (!humans.count(kind) && !enemies.count(kind))) continue;
    Story& story = stories[kind + " " + id];
    story.verbs.push_back(verb);
    if (verb == "spots" || verb == "chases" || verb == "strikes") story.foes.insert(foe);
  }
  // The six placed for the fight, and the one spawned from the inventory's first card.
  ASSERT_EQ(stories.size(), 7u) << r.output;
  std::set<bool> strikingSides;  // true: a human
  for (const auto& [npc, story] : stories) {
    SCOPED_TRACE(npc);
    const bool human = humans.count(npc.substr(0, npc.find(' '))) != 0;
    auto first = [&](const char* verb) {
      auto at = std::find(story.verbs.begin(), story.verbs.end(), verb);
      return at == story.verbs.end() ? -1 : static_cast<int>(at - story.verbs.begin());
    };
    // One spawned before fight mode came on stands first (and may take up an item landing at its feet);
    // then each wanders before anything else.
    auto moved = std::find_if(story.verbs.begin(), story.verbs.end(),
                              [](const std::string& v) { return v != "stands" && v != "takes"; });
    ASSERT_NE(moved, story.verbs.end());
    EXPECT_EQ(*moved, "wanders") << "it wanders before anything else";
    ASSERT_GT(first("spots"), 0);
    EXPECT_EQ(first("chases"), first("spots") + 1) << "it runs at what it spotted";
    if (first("strikes") > first("chases")) strikingSides.insert(human);
    for (const std::string& foe : story.foes) EXPECT_EQ(enemies.count(foe) != 0, human) << "its foe " << foe;
  }
  EXPECT_EQ(strikingSides.size(), 2u) << "both sides strike";

  // Some die: the death effect comes 2.5 s into the death and the body goes 10 s after that.
  const std::regex dies(R"(sandbox: (\S+ \S+) dies (?:of [a-z ]+ )?at ([0-9.]+) s)");
  const std::regex effect(R"(sandbox: (\S+ \S+) gives off its death effect at [0-9.]+ s, ([0-9.]+) s after its death)");
  const std::regex removed(R"(sandbox: (\S+ \S+) is removed at [0-9.]+ s, ([0-9.]+) s after its death)");
  std::map<std::string, float> effectAfter, removedAfter;
  std::set<std::string> dead;
  std::smatch m;
  std::istringstream again(r.output);
  for (std::string line; std::getline(again, line);) {
    if (std::regex_search(line, m, dies)) dead.insert(m[1]);
    if (std::regex_search(line, m, effect)) effectAfter[m[1]] = std::stof(m[2]);
    if (std::regex_search(line, m, removed)) removedAfter[m[1]] = std::stof(m[2]);
  }
  ASSERT_FALSE(dead.empty()) << "nobody died";
  // Deaths too near the end of the session have no time to complete.
  const std::regex over(R"(session over after \d+ frames \(([0-9.]+) s of game time\))");
  ASSERT_TRUE(std::regex_search(r.output, m, over)) << r.output;
  const float end = std::stof(m[1]);
  std::map<std::string, float> diedAt;
  std::istringstream fourth(r.output);
  for (std::string line; std::getline(fourth, line);)
    if (std::regex_search(line, m, dies)) diedAt[m[1]] = std::stof(m[2]);
  int completed = 0;
  for (const std::string& npc : dead) {
    SCOPED_TRACE(npc);
    if (diedAt[npc] > end - 12.6f) continue;
    ++completed;
    ASSERT_TRUE(effectAfter.count(npc) && removedAfter.count(npc)) << "its death did not complete";
    EXPECT_NEAR(effectAfter[npc], 2.5f, 0.05f);
    EXPECT_NEAR(removedAfter[npc], 12.5f, 0.05f);
  }
  EXPECT_GT(completed, 0) << "no death completed";
  EXPECT_NE(r.output.find(" hit for "), std::string::npos) << "health falls";

  // Blows cut limbs off; each falls apart from its body, the struck NPC drops as a ragdoll and gets up
  // again while it can, and some die of the limbs they lost.
  const std::regex loses(R"(sandbox: (\S+ \S+) loses its ([a-z ]+) at ([0-9.]+) s)");
  const std::regex apart(R"(sandbox: the ([a-z ]+) of (\S+ \S+) lies apart at \(([0-9.-]+), ([0-9.-]+), ([0-9.-]+)\), ([0-9.]+) m)");
  int cuts = 0, fallen = 0;
  std::istringstream fifth(r.output);
  for (std::string line; std::getline(fifth, line);) {
    if (std::regex_search(line, m, loses)) ++cuts;
    if (std::regex_search(line, m, apart)) {
      ++fallen;
      EXPECT_LT(std::stof(m[4]), 0.5f) << "a cut-off part lies on the ground: " << line;
    }
  }
  EXPECT_GT(cuts, 2);
  EXPECT_GT(fallen, 2);
  EXPECT_NE(r.output.find(" falls as a ragdoll at "), std::string::npos);
  EXPECT_NE(r.output.find(" gets up at "), std::string::npos);
  EXPECT_NE(r.output.find(" dies of its lost limbs at "), std::string::npos);

  // The inventory opens and closes, and what its cards spawn lands 0.2 above the ground.
  EXPECT_NE(r.output.find("sandbox: view Inventory opened"), std::string::npos);
  EXPECT_NE(r.output.find("sandbox: view Inventory closed"), std::string::npos);
  for (const char* card : {"VosselYellow", "Sword_Small_03", "SM_Wep_Grenade_01"})
    EXPECT_NE(r.output.find(std::string("sandbox: landed ") + card + " at "), std::string::npos) << card;
  const std::regex landed(R"(sandbox: landed (\S+) at \([^)]*\), ([0-9.-]+) above the ground)");
  int cardLandings = 0;
  std::istringstream third(r.output);
  for (std::string line; std::getline(third, line);)
    if (std::regex_search(line, m, landed) && line.find("(Clone)") == std::string::npos) {
      ++cardLandings;
      EXPECT_EQ(m[2], "0.20") << line;
    }
  EXPECT_EQ(cardLandings, 3);
}

TEST(SandboxRunner, ASessionWithBadEntriesPlaysTheGoodOnes) {
  engine::test::TempDir data;
  const std::string session = std::string(SANDBOX_CONTENT_DIR) + "/Sessions/bad_entries.json";
  RunResult r = Sandbox("--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() +
                        " --language English --session " + session);
  ASSERT_EQ(r.code, 0) << r.output;
  for (const char* line : {"event 0: 'frame' must be a whole number", "event 1: not an object",
                           "event 2: unknown field 'unknown'", "command 0: not an object",
                           "command 1: 'frame' must be a whole number", "command 2: unknown field 'explode'",
                           "moved Sword_Small_03", "sandbox: pocket: Sword_Small_03", "session over after 161 frames"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  EXPECT_EQ(r.output.find("Axe_Large_01"), std::string::npos) << "the bad spawn is not done";
  EXPECT_EQ(r.output.find("[[[["), std::string::npos) << "a bad entry is not dumped";
}

TEST(SandboxRunner, ADamagedPreferenceFileIsMovedAsideAndTheGamePlays) {
  engine::test::TempDir data;
  std::ofstream(data.File("prefs.sqlite")) << "PLAYER_DATA={}\n";
  RunResult r = Sandbox("--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() +
                        " --frames 120 --language English");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("moved it aside to '" + data.File("prefs.sqlite.broken-")), std::string::npos) << r.output;
  EXPECT_NE(StoredRecord(data).find("\"Experience\":1,"), std::string::npos) << "the new store saves";
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data.Path()))
    if (entry.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) {
      ++aside;
      std::ifstream in(entry.path());
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "PLAYER_DATA={}\n");
    }
  EXPECT_EQ(aside, 1);
}

TEST(SandboxRunner, AReadOnlyDataFolderPlaysWithOneWarningAndSavesNothing) {
  engine::test::TempDir base;
  const std::filesystem::path data = base.Path() / "data";
  std::filesystem::create_directory(data);
  {
    auto store = engine::PreferenceStore::Open((data / "prefs.sqlite").string());
    ASSERT_NE(store, nullptr);
  }
  using std::filesystem::perms;
  std::filesystem::permissions(base.Path(), perms(0755));
  std::filesystem::permissions(data / "prefs.sqlite", perms(0444));
  std::filesystem::permissions(data, perms(0555));
  RunResult r = SandboxUnprivileged({"--content", SANDBOX_CONTENT_DIR, "--data-dir", data.string(), "--frames", "120",
                                     "--language", "English"});
  std::filesystem::permissions(data, perms::owner_all);
  if (r.code == 77) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
  ASSERT_EQ(r.code, 0) << r.output;
  size_t warnings = 0;
  for (size_t at = r.output.find("nothing will be saved"); at != std::string::npos;
       at = r.output.find("nothing will be saved", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << r.output;
  EXPECT_EQ(r.output.find("[error] Preferences"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("session over"), std::string::npos) << r.output;
  EXPECT_EQ(StoredRecord(base.Path() / "data"), "") << "nothing was written";
}
