#pragma once
// How a command that changes many items writes them: in transactions
// bounded by time, a tenth of a second each, with a pause after every
// commit. The vault's write lock is then free between batches, long
// enough for the desktop application (which waits for it up to its busy
// timeout) to get its own writes in, and one disk flush serves a whole batch
// instead of one item.
//
// Each change is whole inside its batch: an item's row, its index rows and
// its queued push or tombstone are committed together or not at all, and
// the audit lines of a batch are appended right after its commit, with the
// signals that end the process held back in between, so that a killed run
// leaves exactly its committed changes audited.
//
//   WriteBatches batches(db, {.op = "rm", .begin = BatchBegin::Immediate});
//   for (...) if (Status s = batches.add([&]() -> Result<std::optional<AuditEntry>> {...}); !s) return s;
//   Status done = batches.commit();
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/audit_log.h"
#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

// How long one batch may hold the write lock before it commits (its commit
// adds one disk flush on top).
inline constexpr std::chrono::milliseconds kBatchBudget{100};
// The pause after a commit that leaves the lock free: its least length and
// the most that chance adds to it. A writer that found the lock taken sleeps
// in SQLite's busy handler up to 100 ms between its tries; a pause longer
// than that always holds one of its tries, so it gets in after at most one
// batch instead of by luck. The chance keeps the pauses out of step with
// other writers' retries.
inline constexpr std::chrono::milliseconds kBatchPauseMin{110};
inline constexpr std::chrono::milliseconds kBatchPauseSpread{10};

enum class BatchBegin {
  // The lock is taken at the first write: for batches that only write.
  Deferred,
  // The lock is taken at once: for batches that read what they change, so
  // that no other writer can commit between the read and the write.
  Immediate,
};

struct BatchOptions {
  std::string op;  // the audit op of every entry
  BatchBegin begin = BatchBegin::Deferred;
  // Run first in every batch, inside its transaction.
  std::function<Status()> on_begin;
  // Writes the audit entries of a committed batch; by default one line per
  // entry, as append_audit_entries does.
  std::function<void(std::vector<AuditEntry>)> audit;
};

// What a change returns: the audit entry of what it did, or none.
using BatchChange = std::optional<AuditEntry>;

class WriteBatches {
 public:
  // A change written into the open batch: the audit entry of what it did,
  // or none when it found nothing to change.
  using Change = std::function<Result<BatchChange>()>;

  WriteBatches(VaultDb& db, BatchOptions options);
  // An open batch that was never committed is rolled back.
  ~WriteBatches();
  WriteBatches(const WriteBatches&) = delete;
  WriteBatches& operator=(const WriteBatches&) = delete;

  // Runs `change` in the open batch, beginning one when none is open, and
  // commits the batch once its time is up. On failure the open batch is
  // rolled back whole.
  Status add(const Change& change);
  // Commits the open batch, if there is one. On failure it is rolled back.
  Status commit();

  // Changes committed so far (those that returned an entry).
  std::size_t saved() const { return saved_; }
  // A batch is open (begun, neither committed nor rolled back).
  bool is_open() const { return open_; }

 private:
  Status begin();
  void roll_back();
  void pause();

  VaultDb& db_;
  BatchOptions options_;
  bool open_ = false;
  bool timing_ = false;  // the batch holds the write lock and its clock runs
  std::chrono::steady_clock::time_point started_;
  std::vector<AuditEntry> audit_;
  std::size_t saved_ = 0;
  std::minstd_rand pause_chance_;
};

}  // namespace vandu
