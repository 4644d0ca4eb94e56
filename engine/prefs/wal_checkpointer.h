#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

/// Folds a store's write-ahead log into its file on a thread of its own, over a connection of its
/// own, so the fsyncs of a checkpoint never land on the thread that writes. A commit is durable
/// against a killed process once it is in the log, so when the fold runs changes nothing a kill
/// can lose.
class WalCheckpointer {
 public:
  /// What the thread has done so far; a checkpoint is in flight while started > finished.
  struct Stats {
    uint64_t started = 0;
    uint64_t finished = 0;
  };

  /// Opens the second connection and starts the thread; null (with the reason) if it cannot.
  static std::unique_ptr<WalCheckpointer> Start(const std::string& path, std::string& why);

  /// Stops the thread after the checkpoint in flight, if any, and closes its connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  /// Asks for a passive checkpoint soon; never waits.
  void Request();
  /// Waits for the checkpoint in flight and keeps the thread from starting another while held.
  std::unique_lock<std::mutex> HoldOff();
  /// The counts so far.
  Stats Counts();

 private:
  WalCheckpointer(std::string path, sqlite3* db);
  void Run();

  std::string path_;
  sqlite3* db_ = nullptr;
  /// Held for the whole of each checkpoint.
  std::mutex checkpointMutex_;
  /// Guards the fields below it.
  std::mutex stateMutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  Stats stats_;
  std::thread thread_;
};

}  // namespace engine
