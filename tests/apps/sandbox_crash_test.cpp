// The game killed at random moments while it moves items: every restart finds the player's tree
// whole, holding every item whose move had been reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/reflect/json_read_context.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Json;

/// A running game whose log lines are read as they come.
struct Child {
  // Stays -1 when the pipe cannot be made, and is also -1 when the fork fails, so callers check it
  // before use.
  pid_t pid = -1;
  int out = -1;
  // Bytes already read but not yet returned as lines.
  std::string pending;

  // Starts args[0] with its standard output and error joined in one pipe, so lines from both
  // arrive through ReadLine.
  Child(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDERR_FILENO);
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv fails; _exit skips the exit handlers and buffered output copied from
      // the test process.
      _exit(127);
    }
    // While the parent held this write end, read would never report the end of the output after
    // the child dies.
    close(fds[1]);
    out = fds[0];
  }
  // Closes the pipe only; the process is reaped by Wait, which the caller has to call.
  ~Child() {
    if (out >= 0) close(out);
  }

  /// The next whole line, or false at the end of the output or after `ms` of silence.
  bool ReadLine(std::string& line, int ms = 20000) {
    // Buffered lines go out before more is read, and the timeout starts afresh with each read. A
    // last fragment without a newline is never returned, so a report cut short by the kill does
    // not count as made.
    for (;;) {
      if (auto nl = pending.find('\n'); nl != std::string::npos) {
        line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return true;
      }
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return false;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return false;
      pending.append(buf, static_cast<size_t>(n));
    }
  }

  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

/// Five-character id of a reported move ("sandbox: moved Sword_Small_03 65977; pocket: ...").
std::string MovedId(const std::string& line) {
  // Takes the last word before the semicolon: 65977 in the example. Other lines give an empty
  // string.
  auto at = line.find("sandbox: moved ");
  if (at == std::string::npos) return {};
  auto semi = line.find(';', at);
  auto space = line.rfind(' ', semi);
  return line.substr(space + 1, semi - space - 1);
}

/// The stored owned tree: whole when it parses, has one root person and every parent is stored.
std::vector<std::string> CheckStoredTree(const engine::test::TempDir& data) {
  auto store = engine::PreferenceStore::Open(data.File("prefs.sqlite"));
  EXPECT_TRUE(store);
  std::string record = store ? store->GetString("PLAYER_DATA", "") : "";
  // With exceptions off, broken text gives a discarded value, which fails the object check below.
  Json doc = Json::parse(record, nullptr, false);
  EXPECT_TRUE(doc.is_object()) << record;
  if (!doc.is_object()) return {};
  // The tree is a JSON text stored inside the record, so it is parsed separately. Empty means no
  // tree was saved yet.
  std::string items = doc.value("PlayersData", std::string());
  std::vector<std::string> ids;
  if (items.empty()) return ids;
  Json tree = Json::parse(items, nullptr, false);
  EXPECT_TRUE(tree.is_object() && tree["objects"].is_array()) << items;
  if (!tree.is_object()) return ids;
  // Ids are gathered first because an entry may precede its parent.
  std::set<std::string> known;
  for (const Json& e : tree["objects"]) known.insert(e["id"].get<std::string>());
  int roots = 0;
  for (const Json& e : tree["objects"]) {
    std::string parent = e["eqSer"]["parentStr"].get<std::string>();
    if (parent.empty()) {
      ++roots;
      EXPECT_EQ(e["equipmentType"], 6) << "only the person is a root";
    } else {
      EXPECT_TRUE(known.count(parent)) << "an entry whose parent is not stored: " << e.dump();
    }
    EXPECT_TRUE(e["isPlayerOwn"].get<bool>());
    // Cut to five characters to match the ids in the log.
    ids.push_back(e["id"].get<std::string>().substr(0, 5));
  }
  EXPECT_EQ(roots, 1);
  return ids;
}

std::string WriteSession(const engine::test::TempDir& dir, const std::string& name, const Json& commands, int frames) {
  Json s = Json::object();
  s["frames"] = frames;
  s["events"] = Json::array();
  s["commands"] = commands;
  std::string path = dir.File(name);
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // game opens it.
  std::ofstream(path) << s.dump();
  return path;
}

}  // namespace

TEST(SandboxCrash, EveryRestartRestoresAWholeTreeWithEveryReportedMove) {
  engine::test::TempDir data, sessions;
  const char* types[] = {"Sword_Small_03", "SM_Wep_Revolver_01", "Axe_Large_01", "Sword_Small_06", "Mace_Large_02"};
  Json busy = Json::array();
  // Each item spawns one frame before its move: the last pair falls on frames 267 and 268, inside
  // the 300 played.
  for (int i = 0; i < 60; ++i) {
    busy.push_back({{"frame", 90 + 3 * i}, {"spawn", types[i % 5]}});
    busy.push_back({{"frame", 91 + 3 * i}, {"toPocket", types[i % 5]}});
  }
  std::string busySession = WriteSession(sessions, "busy.json", busy, 300);
  std::string showSession = WriteSession(sessions, "show.json", Json::array({{{"frame", 90}, {"show", "pocket"}}}), 91);
  auto args = [&](const std::string& session) {
    return std::vector<std::string>{SANDBOX_BINARY, "--content", SANDBOX_CONTENT_DIR, "--data-dir",
                                    data.Path().string(), "--language", "English", "--session", session};
  };

  // The fixed seed repeats the choice of kill points, though process timing still varies.
  std::mt19937 rng(20240601u);
  // Kept across rounds, as all rounds share one data folder and later kills must not lose earlier
  // moves.
  std::set<std::string> moved;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      Child game(args(busySession));
      ASSERT_GT(game.pid, 0);
      int killAfter = std::uniform_int_distribution<int>(0, 40)(rng);
      int reported = 0;
      std::string line;
      // Waits for killAfter + 1 outcomes, at most 41 of the 60 moves, so work is normally still
      // under way at the kill. Stacked and failed moves count here, but only moved ones yield an
      // id.
      while (reported <= killAfter && game.ReadLine(line)) {
        if (std::string id = MovedId(line); !id.empty()) moved.insert(id);
        if (line.find("sandbox: moved") != std::string::npos || line.find("sandbox: stacked") != std::string::npos ||
            line.find("sandbox: could not move") != std::string::npos)
          ++reported;
      }
      // Up to 3 ms more, so the kill can land at varying points of the next move.
      usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
      kill(game.pid, SIGKILL);
      // Whatever it managed to say before dying counts as completed too.
      while (game.ReadLine(line, 2000))
        if (std::string id = MovedId(line); !id.empty()) moved.insert(id);
      // The game must be gone before its store is opened below.
      game.Wait();
    }
    std::vector<std::string> stored = CheckStoredTree(data);
    for (const std::string& id : moved)
      EXPECT_NE(std::find(stored.begin(), stored.end(), id), stored.end()) << "reported move of " << id << " lost";

    Child check(args(showSession));
    std::string line, pocket;
    // Reads to the end of the output before waiting, so the game cannot block on a full pipe; the
    // last pocket line is kept.
    while (check.ReadLine(line))
      if (line.find("sandbox: pocket: ") != std::string::npos) pocket = line;
    int status = check.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << pocket;
    for (const std::string& id : moved) EXPECT_NE(pocket.find(id), std::string::npos) << id << " not restored: " << pocket;
  }
  // Without a reported move, the loops over ids would have checked nothing.
  EXPECT_FALSE(moved.empty()) << "no move was ever reported";
}
