// The game runner as a player runs it: a headless session, twice, and bad command lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string ContentArgs(const engine::test::TempDir& data) {
  return "--content " + std::string(SANDBOX_CONTENT_DIR) + " --data-dir " + data.Path().string() + " --language English";
}

/// The default session, played once for every test that reads what it showed, on a fresh data folder.
struct DefaultSession {
  engine::test::TempDir data;
  RunResult run = Sandbox(ContentArgs(data));
  /// The analytics record the run left, read at once: a later run on the same folder starts a new one.
  std::string analytics = ReadAll(data.Path() / "analytics_events.jsonl");

  static std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static const DefaultSession& Get() {
    static const DefaultSession once;
    return once;
  }
  /// The lines of the output that match `pattern`, with their groups.
  std::vector<std::smatch> Matches(const std::regex& pattern) const {
    std::vector<std::smatch> out;
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), pattern); it != std::sregex_iterator(); ++it)
      out.push_back(*it);
    return out;
  }
  bool Shows(const std::string& text) const { return run.output.find(text) != std::string::npos; }
};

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
  const DefaultSession& session = DefaultSession::Get();
  auto pocketLines = [](const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("sandbox: pocket: "); at != std::string::npos; at = out.find("sandbox: pocket: ", at + 1))
      lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
  };
  const RunResult& first = session.run;
  ASSERT_EQ(first.code, 0) << first.output;
  auto before = pocketLines(first.output);
  ASSERT_EQ(before.size(), 2u) << first.output;
  EXPECT_EQ(before[0], "sandbox: pocket: empty");
  EXPECT_NE(before[1].find("Sword_Small_03"), std::string::npos) << before[1];
  EXPECT_NE(before[1].find("SM_Wep_Revolver_01"), std::string::npos) << before[1];
  EXPECT_EQ(before[1].find("Axe_Large_01"), std::string::npos) << "the axe stays in the level";

  // The pocket is shown at frame 80; the rest of the session need not be played again.
  RunResult second = Sandbox(ContentArgs(session.data) + " --frames 100");
  ASSERT_EQ(second.code, 0) << second.output;
  auto after = pocketLines(second.output);
  ASSERT_FALSE(after.empty()) << second.output;
  // An item the wheel awarded in the first run comes after them.
  EXPECT_EQ(after[0].rfind(before[1], 0), 0u) << "the second run starts with the pocket the first one left: " << after[0];
}

TEST(SandboxRunner, TheDefaultSessionShowsTheInventoryAndNpcsFightingToTheDeath) {
  const RunResult& r = DefaultSession::Get().run;
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" hit for "), std::string::npos) << "the strikes reach their targets";

  // "sandbox: <kind> <id> <what> ..." lines, in order, per NPC.
  const std::set<std::string> humans = {"BikerQuibbet", "VosselYellow", "YellowGirl"};
  const std::set<std::string> enemies = {"ZombieOstrelle", "MutantGuy", "Big_Ork"};
  struct Story {
    std::vector<std::string> verbs;
    std::string firstFoe;  // the kind it spotted first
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
    if (verb == "spots" && story.firstFoe.empty()) story.firstFoe = foe;
  }
  // The six placed for the fight, and the one spawned from the inventory's first card; those spawned
  // once fight mode is off again never spot anyone.
  int fighters = 0;
  std::set<bool> strikingSides;  // true: a human
  for (const auto& [npc, story] : stories) {
    SCOPED_TRACE(npc);
    const bool human = humans.count(npc.substr(0, npc.find(' '))) != 0;
    auto first = [&](const char* verb) {
      auto at = std::find(story.verbs.begin(), story.verbs.end(), verb);
      return at == story.verbs.end() ? -1 : static_cast<int>(at - story.verbs.begin());
    };
    if (first("spots") < 0) continue;
    ++fighters;
    // One spawned before fight mode came on stands first (and may take up an item landing at its feet);
    // then each wanders before anything else.
    auto moved = std::find_if(story.verbs.begin(), story.verbs.end(),
                              [](const std::string& v) { return v != "stands" && v != "takes"; });
    ASSERT_NE(moved, story.verbs.end());
    EXPECT_EQ(*moved, "wanders") << "it wanders before anything else";
    ASSERT_GT(first("spots"), 0);
    EXPECT_EQ(first("chases"), first("spots") + 1) << "it runs at what it spotted";
    if (first("strikes") > first("chases")) strikingSides.insert(human);
    // Once no foe is left, the winners turn on each other; the first one spotted is of the other side.
    EXPECT_EQ(enemies.count(story.firstFoe) != 0, human) << "its first foe " << story.firstFoe;
  }
  EXPECT_EQ(fighters, 7) << r.output;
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

TEST(SandboxRunner, TheDefaultSessionCutsLimbsOffAndTheyFallApart) {
  const DefaultSession& session = DefaultSession::Get();
  // Blows cut limbs off; each falls apart from its body, the struck NPC drops as a ragdoll and gets up
  // again while it can, and some die of the limbs they lost.
  const auto cuts = session.Matches(std::regex(R"(sandbox: (\S+ \S+) loses its ([a-z ]+) at ([0-9.]+) s)"));
  const auto apart = session.Matches(
      std::regex(R"(sandbox: the ([a-z ]+) of (\S+ \S+) lies apart at \(([0-9.-]+), ([0-9.-]+), ([0-9.-]+)\), ([0-9.]+) m)"));
  EXPECT_GT(cuts.size(), 2u);
  EXPECT_GT(apart.size(), 2u);
  // On the ground, or on a body lying there.
  for (const std::smatch& m : apart) EXPECT_LT(std::stof(m[4]), 1.0f) << "a cut-off part has fallen: " << m[0];
  EXPECT_TRUE(session.Shows(" falls as a ragdoll at "));
  EXPECT_TRUE(session.Shows(" gets up at "));
  EXPECT_TRUE(session.Shows(" dies of its lost limbs at "));
}

TEST(SandboxRunner, TheDefaultSessionArmsDragsAndSteersNpcs) {
  const DefaultSession& session = DefaultSession::Get();
  // Four fighters take up the weapon laid where they appear: a sword, a fire arm, a staff and a bow.
  for (const char* weapon : {"Sword_Small_06", "SM_Wep_AssaultRifle_01", "MagicRed", "BowTree"})
    EXPECT_TRUE(session.Shows(std::string(" takes ") + weapon + " ")) << weapon;
  // An NPC is dragged by its arm, let go in the air, falls and gets up.
  const auto dragged = session.Matches(std::regex(R"(sandbox: the finger drags (VosselYellow \S+) by its ([a-z ]+))"));
  ASSERT_EQ(dragged.size(), 1u) << session.run.output;
  EXPECT_NE(dragged[0][2].str().find("arm"), std::string::npos) << dragged[0][0];
  const std::string npc = dragged[0][1];
  const auto letGo = session.Matches(std::regex("sandbox: the finger lets go of " + npc + R"( at \(([0-9.-]+), ([0-9.-]+), ([0-9.-]+)\))"));
  ASSERT_EQ(letGo.size(), 1u);
  EXPECT_GT(std::stof(letGo[0][2]), 1.0f) << "it hangs from the finger above the ground";
  const size_t released = session.run.output.find(letGo[0][0]);
  EXPECT_NE(session.run.output.find("sandbox: " + npc + " gets up at ", released), std::string::npos);
  // A sword carried onto it goes into its hand.
  EXPECT_TRUE(session.Shows("sandbox: the finger carries Sword_Medium_09 "));
  EXPECT_FALSE(session.Matches(std::regex("sandbox: the finger drops Sword_Medium_09 \\S+ on " + npc)).empty());
  EXPECT_FALSE(session.Matches(std::regex("sandbox: " + npc + " takes Sword_Medium_09 \\S+ into its hand")).empty());
  // A tap opens its panel; its play button hands it to the player, who walks it forward with the stick
  // until choosing a building part gives it back.
  EXPECT_TRUE(session.Shows("sandbox: " + npc + "'s panel opens"));
  EXPECT_TRUE(session.Shows("sandbox: the player steers " + npc + " from "));
  const auto given = session.Matches(
      std::regex("sandbox: the player lets go of " + npc + R"( at \(([0-9.-]+), ([0-9.-]+)\), ([0-9.]+) m from where it was taken)"));
  ASSERT_EQ(given.size(), 1u) << session.run.output;
  EXPECT_GT(std::stof(given[0][3]), 2.0f) << "the stick walked it";
}

TEST(SandboxRunner, TheDefaultSessionBlastsAGroupApartAndTheGuillotineTakesAHead) {
  const DefaultSession& session = DefaultSession::Get();
  // The grenade laid among three NPCs at frame 4620 (77 s) blasts 9 s later; everyone in its volume loses
  // every part at once and dies of it.
  EXPECT_FALSE(session.Matches(std::regex(R"(sandbox: SM_Wep_Grenade_01 \S+'s fuse burns at )")).empty());
  // (The grenade the inventory spawned early on blasts too, catching nobody.)
  const auto blasts =
      session.Matches(std::regex(R"(sandbox: SM_Wep_Grenade_01 \S+ blasts at \([^)]*\), catching ([A-Z].*))"));
  ASSERT_EQ(blasts.size(), 1u) << session.run.output;
  std::vector<std::string> caught;
  std::istringstream names(blasts[0][1].str());
  for (std::string kind, id; names >> kind >> id;) caught.push_back(kind + " " + id.substr(0, 5));
  EXPECT_GE(caught.size(), 3u) << blasts[0][0];
  for (const std::string& npc : caught) {
    SCOPED_TRACE(npc);
    const auto torn = session.Matches(std::regex("sandbox: " + npc + R"( loses every part at ([0-9.]+) s)"));
    ASSERT_EQ(torn.size(), 1u);
    EXPECT_NEAR(std::stof(torn[0][1]), 4620 / 60.0f + 9, 0.1f);
    EXPECT_TRUE(session.Shows("sandbox: " + npc + " dies of its lost limbs at "));
    EXPECT_TRUE(session.Shows("sandbox: the ten parts of " + npc + " lie apart, "));
  }
  // An NPC stepping into the guillotine is laid on its bench; the panel's apply drops the blade, the head
  // comes off, and the NPC dies when the blade is back up 11 s later.
  const auto taken = session.Matches(std::regex(R"(sandbox: Guliotine \S+ takes (ZombieOstrelle \S+) onto its bench)"));
  ASSERT_EQ(taken.size(), 1u) << session.run.output;
  const std::string victim = taken[0][1];
  EXPECT_TRUE(session.Shows("s blade drops on " + victim));
  const auto head = session.Matches(std::regex("sandbox: " + victim + R"( loses its head at ([0-9.]+) s)"));
  const auto death = session.Matches(std::regex("sandbox: " + victim + R"( dies at ([0-9.]+) s)"));
  ASSERT_EQ(head.size(), 1u);
  ASSERT_EQ(death.size(), 1u);
  EXPECT_NEAR(std::stof(death[0][1]) - std::stof(head[0][1]), 11.0f, 0.1f);
  EXPECT_TRUE(session.Shows("s blade is up again"));
}

TEST(SandboxRunner, TheDefaultSessionLeavesARecordOfItsAnalyticsEvents) {
  const DefaultSession& session = DefaultSession::Get();
  ASSERT_EQ(session.run.code, 0);
  ASSERT_FALSE(session.analytics.empty()) << "no analytics record in the data folder";
  std::istringstream in(session.analytics);
  std::multiset<std::string> names;
  const std::regex line(R"re(^\{"name":"([^"]+)","parameters":\{.*\},"time":([0-9.]+),"frame":(\d+)\}$)re");
  float last = 0;
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    names.insert(m[1]);
    EXPECT_GE(std::stof(m[2]), last) << "in the order they were accepted: " << text;
    last = std::stof(m[2]);
  }
  // The scene, the views opened, the spawns (one event per type, once), the control taken, deaths.
  for (const char* event : {"Level1", "Inventory_opened", "SPAWN_TOTAL", "GET_NPC_Control", "NPC_DEAD"})
    EXPECT_GE(names.count(event), 1u) << event;
  EXPECT_EQ(names.count("SPAWN_ITEM"), 3u) << "once per type: the NPC, the sword and the grenade of the cards";
  EXPECT_EQ(names.count("Inventory_opened"), 1u) << "once per device";
  // The back key at the end asks whether to leave.
  EXPECT_TRUE(session.Shows(
      "sandbox: a popup (Simple) is asked for: \"Leave the game?\": Do you really want to quit the game? [Cancel, Quit]"));
  // Adverts and the wheel leave their events too.
  for (const char* event : {"ad_impression", "USER_ADS_REWARDED_SHOW", "USER_ADS_INTERSTITIAL_SHOW", "SHOW_SPIN"})
    EXPECT_GE(names.count(event), 1u) << event;
}

TEST(SandboxRunner, TheDefaultSessionPlaysAdvertsTheWheelAndAQueueOfPopups) {
  const DefaultSession& session = DefaultSession::Get();
  ASSERT_EQ(session.run.code, 0);
  auto times = [&](const std::string& what) {
    std::vector<float> out;
    for (const auto& m : session.Matches(std::regex("sandbox: " + what + " at ([0-9.]+) s"))) out.push_back(std::stof(m[1]));
    return out;
  };
  // Three rewarded adverts: one closed early pays nothing, the double claim's and the spin's pay.
  const auto opened = times("a rewarded advert opens"), paid = times("the rewarded advert pays its reward");
  ASSERT_EQ(opened.size(), 3u) << session.run.output;
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_GT(paid[0], opened[1]) << "the first advert, closed early, paid nothing";
  EXPECT_TRUE(session.Shows("sandbox: the advert service is set to closeEarly"));
  // The double claim pays twice the pending gold into the record.
  const auto gold = session.Matches(std::regex(R"(the player's gold goes from (\d+) to (\d+))"));
  const auto earned = session.Matches(std::regex(R"(earn_virtual_currency GOLD (\d+))"));
  ASSERT_FALSE(gold.empty());
  ASSERT_FALSE(earned.empty());
  const int doubled = std::stoi(gold[0][2]) - std::stoi(gold[0][1]);
  EXPECT_EQ(doubled, std::stoi(earned[0][1]));
  EXPECT_GT(doubled, 0);
  EXPECT_EQ(doubled % 2, 0) << "twice the pending amount";

  // The wheel: shown after the double claim and after each plain claim; its prize popup pays on Claim,
  // and the quit popup asked for meanwhile waits behind it.
  EXPECT_EQ(times("view LuckySpin opened").size(), 3u);
  EXPECT_EQ(session.Matches(std::regex(R"(is asked for: "Congratulations!": You won the ".+" .*\[Claim\])")).size(), 1u);
  EXPECT_TRUE(session.Shows("[Cancel, Quit] and waits behind \"Congratulations!\""));
  const auto prizeClosed = times("the popup \"Congratulations!\" closes");
  const auto quitShown = times("the popup \"Leave the game\\?\" shows");
  ASSERT_EQ(prizeClosed.size(), 1u);
  ASSERT_FALSE(quitShown.empty());
  EXPECT_FLOAT_EQ(quitShown[0], prizeClosed[0]) << "the queue moves on as the prize popup closes";
  EXPECT_NE(StoredRecord(session.data).find("\"spinCnt\":3"), std::string::npos) << StoredRecord(session.data);

  // Interstitials: none in the first three minutes, one when the wheel closes after them, then held back.
  const auto interstitials = times("an interstitial advert opens");
  ASSERT_EQ(interstitials.size(), 1u);
  EXPECT_GE(interstitials[0], 180.0f);
  const auto held = session.Matches(std::regex(R"(the wheel closes at ([0-9.]+) s: pacing holds an interstitial back \((\d+) s to go\))"));
  ASSERT_EQ(held.size(), 2u);
  EXPECT_LT(std::stof(held[0][1]), 180.0f) << "the quiet start";
  EXPECT_GT(std::stof(held[1][1]), interstitials[0]);
  EXPECT_NEAR(std::stof(held[1][1]) + std::stof(held[1][2]), interstitials[0] + 180.0f, 1.5f) << "the 180 s gap";

  // Sounds asked for by title.
  for (const char* title : {"clickSilent", "appear", "showVictory"})
    EXPECT_TRUE(session.Shows(std::string("sandbox: sound ") + title + " (")) << title;
}

TEST(SandboxRunner, TheCrystalSessionWinsTheStageAndPaysTheGoldIntoTheSavedRecord) {
  engine::test::TempDir data;
  const RunResult r = Sandbox(ContentArgs(data) + " --session " + std::string(SANDBOX_CONTENT_DIR) + "/Sessions/crystal.json");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  auto all = [&](const std::regex& pattern) {
    std::vector<std::smatch> out;
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), pattern); it != std::sregex_iterator(); ++it)
      out.push_back(*it);
    return out;
  };
  // The stage is chosen and comes up behind the loading screen; the hero is the player's.
  const size_t chosen = r.output.find("sandbox: the player chooses the stage Level2");
  ASSERT_NE(chosen, std::string::npos);
  EXPECT_NE(r.output.find("sandbox: the loading screen comes up: ", chosen), std::string::npos);
  EXPECT_NE(r.output.find("sandbox: the loading screen goes after ", chosen), std::string::npos);
  EXPECT_NE(r.output.find("sandbox: the crystal-defence stage begins at ", chosen), std::string::npos);
  EXPECT_NE(r.output.find("the player steering YellowGirl "), std::string::npos);
  EXPECT_TRUE(std::regex_search(r.output, std::regex(R"(a popup \(Simple\) is asked for: "Protect the crystal!": .* \[Close\])")));
  // Eight waves in order, the table's kinds among them, fifteen seconds or more apart.
  const auto waves = all(std::regex(R"(sandbox: wave (\d) of 8 at ([0-9.]+) s: (.*))"));
  ASSERT_EQ(waves.size(), 8u) << r.output;
  for (size_t i = 0; i < waves.size(); ++i) {
    EXPECT_EQ(std::stoi(waves[i][1]), static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_GE(std::stof(waves[i][2]) - std::stof(waves[i - 1][2]), 14.9f);
    }
  }
  EXPECT_EQ(waves[0][3], "2 ZombieOstrelle");
  EXPECT_EQ(waves[3][3], "1 Big_Ork, 2 ZombieOstrelle");
  EXPECT_EQ(waves[7][3], "1 RedDemon, 3 ZombieOstrelle");
  // The crystal stands; the stage is won once and ends.
  const auto crystal = all(std::regex(R"(sandbox: the crystal has (-?\d+) of (\d+) health)"));
  ASSERT_FALSE(crystal.empty());
  EXPECT_GT(std::stoi(crystal.back()[1]), 0);
  EXPECT_EQ(all(std::regex("sandbox: view Victory opened")).size(), 1u);
  EXPECT_EQ(r.output.find("sandbox: view Defeat opened"), std::string::npos);
  EXPECT_EQ(all(std::regex("sandbox: the crystal-defence stage ends at ")).size(), 1u);
  // The claim pays the pending gold into the record, and a restart reads it back.
  const auto paid = all(std::regex(R"(sandbox: the player's gold goes from (\d+) to (\d+) \(0 pending left\))"));
  ASSERT_EQ(paid.size(), 1u) << r.output;
  const int gold = std::stoi(paid[0][2]);
  EXPECT_GT(gold, std::stoi(paid[0][1]) + 100) << "spawns and deaths of eight waves";
  EXPECT_NE(StoredRecord(data).find("\"Gold\":" + std::to_string(gold) + ","), std::string::npos) << StoredRecord(data);
  const RunResult again = Sandbox(ContentArgs(data) + " --frames 5");
  EXPECT_NE(again.output.find("\"Gold\":" + std::to_string(gold) + ","), std::string::npos) << again.output;
  // The pocket's item does not come along to the stage, and is back in the sandbox afterwards.
  const auto pockets = all(std::regex(R"(sandbox: pocket: (.*))"));
  ASSERT_EQ(pockets.size(), 3u) << r.output;
  EXPECT_NE(pockets[0][1].str().find("Sword_Small_06"), std::string::npos);
  EXPECT_EQ(pockets[1][1], "empty");
  EXPECT_EQ(pockets[2][1], pockets[0][1]);
}

TEST(SandboxRunner, TheShopSessionBuysFiresFightsAndCollectsAndARestartKeepsThem) {
  engine::test::TempDir data;
  const RunResult r = Sandbox(ContentArgs(data) + " --session " + std::string(SANDBOX_CONTENT_DIR) + "/Sessions/shop.json");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  auto shows = [&](const std::string& text) { return r.output.find(text) != std::string::npos; };
  auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), re), std::sregex_iterator());
  };
  // The shop: a pile of gold for an advert, then a revolver for gold.
  EXPECT_TRUE(shows("ShopView: bought Gold1 for an advert"));
  EXPECT_TRUE(shows("sandbox: the player's gold goes from 1 to 101"));
  EXPECT_TRUE(shows("ShopView: bought SM_Wep_Revolver_01 for 80 gold"));
  EXPECT_TRUE(shows("sandbox: the player's gold goes from 101 to 21"));
  // The quick-bar fires the revolver from the camera at the NPC under the screen centre.
  EXPECT_TRUE(shows("sandbox: the quick-bar selects SM_Wep_Revolver_01"));
  EXPECT_EQ(count(R"(the quick-bar fires SM_Wep_Revolver_01 from the camera at [0-9.]+ s: a burst of 7 shots at BikerQuibbet)"), 1);
  EXPECT_GE(count(R"(BikerQuibbet \w+ is hurt at)"), 1);
  // Carried over the healing zone, the wounded NPC heals to full.
  EXPECT_TRUE(shows("HealingZone: BikerQuibbet (Clone) steps in"));
  EXPECT_TRUE(shows("HealingZone: BikerQuibbet (Clone) healed to 140"));
  // The camera pans under a swipe and rises under a pinch.
  EXPECT_EQ(count(R"(the camera pans [0-9.]+ m to)"), 1);
  EXPECT_EQ(count(R"(the camera rises to 13.8 m)"), 1);
  // The creatures attack: the crab throws itself, the toilet fires, a human dies of it.
  EXPECT_GE(count(R"(CrabQuibbet \(Clone\) jumps at (YellowGirl|BikerQuibbet|VosselYellow))"), 2);
  EXPECT_GE(count(R"(ToiletQuibbet \w+ opens fire on (YellowGirl|BikerQuibbet|VosselYellow))"), 1);
  EXPECT_GE(count(R"((YellowGirl|BikerQuibbet|VosselYellow) \w+ dies)"), 1);
  // The second level's pick-ups become items, and one is taken into the pocket.
  EXPECT_TRUE(shows("pick-ups of Level3: 4 of 4 made into items"));
  EXPECT_TRUE(shows("sandbox: stacked SM_Wep_Revolver_01"));
  // Its wiring area runs on its timers: the door opens, the lamp changes colour, a crate is spawned,
  // another teleported onto the pad, and the sign keeps turning.
  for (const char* event : {"the wiring area's door opens", "the lamp changes colour", "the spawner puts out a crate",
                            "the crate is teleported onto the pad"})
    EXPECT_EQ(count(std::string("sandbox: ") + event + " at"), 1) << event;
  EXPECT_GE(count(R"re(the sign turns to "(Open|Closed)")re"), 3);

  // A restart has the purchases and the pick-up: the bought revolver and the picked one, and the gold left.
  const RunResult again = Sandbox(ContentArgs(data) + " --session " + std::string(SANDBOX_CONTENT_DIR) +
                                  "/Sessions/shop.json --frames 60");
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_TRUE(std::regex_search(again.output, std::regex(R"(sandbox: pocket: SM_Wep_Revolver_01 \w+ x2)"))) << again.output;
  const std::string stored = StoredRecord(data);
  EXPECT_NE(stored.find("\"Gold\":21,"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"PickUpList\":[0,2]"), std::string::npos) << "both sandbox levels are listed: " << stored;
}

TEST(SandboxRunner, TheDefaultSessionShowsTheHudFollowingThePlayAndChoosesAnotherStage) {
  const DefaultSession& session = DefaultSession::Get();
  ASSERT_EQ(session.run.code, 0);
  // The tutorial hand points at the fight button from when two NPCs stand until the button is pressed.
  const auto hand = session.Matches(std::regex(R"(the tutorial hand (points at the fight button|goes) at ([0-9.]+) s)"));
  ASSERT_EQ(hand.size(), 2u) << session.run.output;
  EXPECT_EQ(hand[0][1], "points at the fight button");
  EXPECT_EQ(hand[1][1], "goes");
  const auto press = session.run.output.find("a finger taps Canvas's HUD/FightButton");
  ASSERT_NE(press, std::string::npos);
  EXPECT_LT(press, session.run.output.find("the tutorial hand goes"));
  EXPECT_NE(StoredRecord(session.data).find("\"isHelpArmFightPressed\":true"), std::string::npos);
  // The NPC list grows with the spawns and shrinks with the removals.
  const auto rows = session.Matches(std::regex(R"(the NPC list shows (.*))"));
  ASSERT_GE(rows.size(), 4u);
  size_t most = 0;
  for (const auto& r : rows) most = std::max<size_t>(most, std::count(r[1].first, r[1].second, ',') + 1);
  EXPECT_GE(most, 7u) << "the six fighters and the first NPC";
  EXPECT_TRUE(session.Shows("the NPC list shows VosselYellowIcon, BikerQuibbetIcon, VosselYellowIcon, YellowGirlIcon\n"))
      << "the dead are gone from it";
  // The money display follows the gold and the gems.
  const auto money = session.Matches(std::regex(R"(the money display shows (\d+) gold, (\d+) gems)"));
  ASSERT_GE(money.size(), 3u);
  EXPECT_EQ(money.front()[1], "1");
  const auto gold = session.Matches(std::regex(R"(the player's gold goes from \d+ to (\d+))"));
  ASSERT_FALSE(gold.empty());
  EXPECT_EQ(money.back()[1], gold.back()[1]);
  // While steering an NPC the stage list is opened from its controls and the forest sandbox chosen.
  const auto list = session.run.output.find("sandbox: view Stages opened");
  ASSERT_NE(list, std::string::npos);
  EXPECT_NE(session.run.output.find("sandbox: the loading screen comes up", list), std::string::npos);
  EXPECT_NE(session.run.output.find("pick-ups of Level3: 4 of 4 made into items", list), std::string::npos);
}

TEST(SandboxRunner, TheClimbingSessionStepsVaultsClimbsAndHangs) {
  engine::test::TempDir data;
  const RunResult r = Sandbox(ContentArgs(data) + " --session " + std::string(SANDBOX_CONTENT_DIR) + "/Sessions/climb.json");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  std::vector<std::string> moves;
  std::vector<float> tops;
  const std::regex line(R"(YellowGirl \w+ (climbs: (\w+)|stands on top, ([0-9.]+) m up))");
  for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), line); it != std::sregex_iterator(); ++it) {
    if ((*it)[2].matched) moves.push_back((*it)[2]);
    if ((*it)[3].matched) tops.push_back(std::stof((*it)[3]));
  }
  EXPECT_EQ(moves, (std::vector<std::string>{"StepUp", "Vault", "ClimbUp", "StandToFreeHang", "ClimbUp"})) << r.output;
  ASSERT_EQ(tops.size(), 4u) << r.output;
  const float want[] = {0.45f, 0.95f, 1.65f, 2.45f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(tops[i], want[i], 0.05f) << i;
}

TEST(SandboxRunner, TheControlsSessionWalksRidesTheCartAndPicksUpTheCrate) {
  engine::test::TempDir data;
  const RunResult r = Sandbox(ContentArgs(data) + " --session " + std::string(SANDBOX_CONTENT_DIR) + "/Sessions/controls.json");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  // What happens, in the order it must happen.
  const char* steps[] = {
      "the camera drives the Hero in mode ThirdPerson",
      "the camera hangs 4.0 m behind the Hero",
      "the Hero moves by the keyboard",
      "the prompts read: Movement = A/D/S/W | ViewDelta = Mouse X/Mouse Y | Jump = Space | Interact = E",
      "the hero leaves the ground",
      "the hero lands",
      "the Hero moves by the touch screen",
      "the Hero moves by the keyboard",
      "the BackWall comes between the Hero and the camera",
      "eases back out",
      "the camera hangs 4.0 m behind the Hero",
      "the hero looks at the Cart",
      "the camera now drives the Cart",
      "the hero sits in the Cart",
      "the camera hangs 6.0 m behind the Cart",
      "the prompts read: Movement = A/D/S/W | ViewDelta = Mouse X/Mouse Y | Exit = Q",
      "the camera now drives the Hero",
      "the hero gets out",
      "the hero looks at the Crate",
      "the hero picks up the Crate",
  };
  size_t at = 0;
  for (const char* step : steps) {
    const size_t found = r.output.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing after the earlier steps: " << step << "\n" << r.output;
    at = found;
  }
  // The wall pulls the camera in well short of its 4 m, and the cart carries the hero forward.
  const std::regex pulled(R"(pulled in to ([0-9.]+) m and eases back out)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.output, m, pulled)) << r.output;
  EXPECT_LT(std::stof(m[1]), 3.0f);
  EXPECT_GT(std::stof(m[1]), 2.0f);
  const std::regex out(R"(the hero gets out at \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\))");
  ASSERT_TRUE(std::regex_search(r.output, m, out)) << r.output;
  EXPECT_GT(std::stof(m[3]), 15.0f) << "the cart drove the seated hero along";
  EXPECT_EQ(r.output.find("sits in the Cart", r.output.find("the hero gets out")), std::string::npos)
      << "the hero sat down again";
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
