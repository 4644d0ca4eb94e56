#include "engine/prefs/wal_checkpointer.h"

#include <sqlite3.h>

#include <utility>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path, std::string& why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // The writer's connection folds what is left when it closes; this one must not race it, nor
  // run the automatic checkpoint it would otherwise inherit.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_wal_autocheckpoint(db, 0);
  sqlite3_busy_timeout(db, 2000);
  // NORMAL: the checkpoint syncs the log before copying it and the file after, so a power cut
  // during one leaves the file whole.
  char* error = nullptr;
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, &error) != SQLITE_OK) {
    why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(path, db));
  checkpointer->thread_ = std::thread([c = checkpointer.get()] { c->Run(); });
  return checkpointer;
}

WalCheckpointer::WalCheckpointer(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(stateMutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  sqlite3_close(db_);
}

void WalCheckpointer::Request() {
  {
    std::lock_guard lock(stateMutex_);
    if (requested_) return;
    requested_ = true;
  }
  wake_.notify_one();
}

std::unique_lock<std::mutex> WalCheckpointer::HoldOff() { return std::unique_lock(checkpointMutex_); }

WalCheckpointer::Stats WalCheckpointer::Counts() {
  std::lock_guard lock(stateMutex_);
  return stats_;
}

void WalCheckpointer::Run() {
  bool reported = false;
  for (;;) {
    {
      std::unique_lock lock(stateMutex_);
      wake_.wait(lock, [this] { return requested_ || stopping_; });
      if (stopping_) return;
      requested_ = false;
    }
    std::lock_guard checkpoint(checkpointMutex_);
    {
      std::lock_guard lock(stateMutex_);
      ++stats_.started;
    }
    // Passive: copies what no reader still needs and never blocks the writer.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && !reported) {
      // The log only grows until the writer's own checkpoint at its limit; one line is enough.
      reported = true;
      Log::Error("Preferences: folding the log of '{}' failed: {}", path_, sqlite3_errmsg(db_));
    }
    std::lock_guard lock(stateMutex_);
    ++stats_.finished;
  }
}

}  // namespace engine
