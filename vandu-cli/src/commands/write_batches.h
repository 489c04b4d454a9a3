#pragma once
// How a command that changes many items writes them: in transactions
// bounded by time (kBatchHold), with a pause after every commit. The
// vault's write lock is then free between batches, long enough for the
// desktop application (which waits for it up to its busy timeout) to get
// its own writes in, and one disk flush serves a whole batch instead of
// one item.
//
// Each change is whole inside its batch: an item's row, its index rows and
// its queued push or tombstone are committed together or not at all. The
// audit lines of a batch are staged on the disk before its commit and
// appended to the log right after it (app/staged_audit.h), with the
// signals that end the process held back in between; a run killed in that
// window leaves them staged, and the next bulk run appends them when the
// vault shows that the batch committed. So a killed run leaves exactly its
// committed changes audited.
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
#include "app/staged_audit.h"
#include "commands/batch_checks.h"
#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

// How the desktop application waits for the write lock: SQLite's busy
// handler (its writer has a 1-second busy timeout) tries again after 1, 2,
// 5, 10, 15, 20, 25, 25, 25, 50, 50 and then every 100 ms, and gives up
// after the tries whose sleeps add up to the timeout, however long those
// sleeps really took. So a writer that started waiting at any moment of a
// batch that held the lock for a given time tries again at most this long
// after the lock comes free:
struct WriterRetrySpacing {
  std::chrono::milliseconds hold;     // the batch held the lock at most this long
  std::chrono::milliseconds spacing;  // the writer's tries are at most this far apart
};
inline constexpr WriterRetrySpacing kWriterRetrySpacing[] = {
    {std::chrono::milliseconds{128}, std::chrono::milliseconds{25}},
    {std::chrono::milliseconds{228}, std::chrono::milliseconds{50}},
    {std::chrono::milliseconds{828}, std::chrono::milliseconds{100}},
};
// A batch held up past the last row (the machine descheduled it): a writer
// that waited all along is at its last tries, which its oversleeping may
// have pushed apart; the pause covers two of them.
inline constexpr std::chrono::milliseconds kWriterLateSpacing{2 * 100};

// How long one batch may hold the write lock, from taking it to the end of
// its commit. Every commit costs the same few disk flushes and a full-text
// index segment of its own, and every pause leaves the lock unused, so the
// batches are as long as leaves a waiting writer most of its timeout: it
// tries again within 100 ms of the end of such a batch, and a batch that
// the machine slowed to twice its hold still ends before the writer gives up.
inline constexpr std::chrono::milliseconds kBatchHold{400};
// The pause after a commit that leaves the lock free: the spacing of a
// waiting writer's tries after a hold as long as the batch's, with room
// for its sleeps to oversleep on a busy machine. The chance keeps the
// pauses out of step with other writers' retries.
inline constexpr std::chrono::milliseconds kBatchPauseSlack{25};
inline constexpr std::chrono::milliseconds kBatchPauseSpread{5};
// A writer that was waiting has had its turn once another connection has
// committed during the pause: the pause then ends, though never before the
// spacing of the tries of a writer that began waiting just now, so that a
// second one waiting as well gets in too.
inline constexpr std::chrono::milliseconds kBatchPauseLeast{25};
// How often the pause looks for such a commit.
inline constexpr std::chrono::milliseconds kBatchPausePoll{2};

enum class BatchBegin {
  // The lock is taken at the first write: for batches that only write.
  Deferred,
  // The lock is taken at once: for batches that read what they change, so
  // that no other writer can commit between the read and the write.
  Immediate,
};

struct BatchOptions {
  std::string op;  // the audit op of every entry
  // What a committed batch did to the items of its entries, by which a
  // later run tells whether a batch staged for the audit log committed.
  BatchEffect effect = BatchEffect::Added;
  std::string tag;  // the tag an Untagged batch took away
  BatchBegin begin = BatchBegin::Deferred;
  // Run first in every batch, inside its transaction.
  std::function<Status()> on_begin;
  // Run last in every batch, inside its transaction, before it commits:
  // the writes that the changes left for the whole batch (vault/batch_writes.h).
  std::function<Status()> on_commit;
  // The audit lines of a batch's entries; by default one line per entry,
  // as append_audit_entries writes them.
  std::function<std::string(std::vector<AuditEntry>)> audit_lines;
};

// What a change returns: the audit entry of what it did, or none.
using BatchChange = std::optional<AuditEntry>;

class WriteBatches {
 public:
  // A change written into the open batch: the audit entry of what it did,
  // or none when it found nothing to change.
  using Change = std::function<Result<BatchChange>()>;

  // Settles first what ended runs left staged for the audit log.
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
  // How long the end of the last batch (on_commit and COMMIT) took for
  // each of its changes: the next batch leaves that much of its hold for
  // the end of each change it takes. None before the first batch ends.
  std::optional<std::chrono::steady_clock::duration> end_per_change_;
  // How long the last committed batch held the lock, when its COMMIT
  // ended, and the vault's data version just after it: the pause runs from
  // that moment, so the audit lines written after the commit take none of
  // the app's turn, and an app write made while they were written counts.
  std::chrono::steady_clock::duration last_hold_{};
  std::chrono::steady_clock::time_point committed_at_{};
  std::optional<uint32_t> version_at_commit_;
  std::vector<AuditEntry> audit_;
  std::size_t saved_ = 0;
  std::minstd_rand pause_chance_;
  StagedAudit staged_;
};

}  // namespace vandu
