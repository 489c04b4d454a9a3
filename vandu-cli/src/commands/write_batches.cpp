#include "commands/write_batches.h"

#include <algorithm>
#include <thread>

#include "platform/deferred_signals.h"

namespace vandu {
namespace {

constexpr std::string_view kBeginDeferred = "BEGIN DEFERRED";
constexpr std::string_view kBeginImmediate = "BEGIN IMMEDIATE";
constexpr std::string_view kCommitBatch = "COMMIT";
constexpr std::string_view kRollbackBatch = "ROLLBACK";

// The changes of the first batch, which measures how long the end of a
// batch takes for each: few enough to end well inside the hold when the
// end costs many times what the changes themselves did (a full-text
// rewrite costs about 100 us an item on a busy machine).
constexpr std::size_t kFirstBatchChanges = 256;
// The first batch also ends when its changes alone took this share of the hold.
constexpr int kFirstBatchHoldShare = 4;

// How long a BEGIN or COMMIT that failed busy waits before its next try.
constexpr std::chrono::milliseconds kBusyRetryWait{100};
// How often a BEGIN or COMMIT that found the vault busy past the busy
// timeout is tried again before the run gives up. Neither has changed
// anything when it fails that way: the lock was simply not had.
constexpr int kBusyRetries = 5;

bool busy(VaultDb& db) { return (sqlite3_extended_errcode(db.handle()) & 0xFF) == SQLITE_BUSY; }

Status execute_retrying_busy(VaultDb& db, std::string_view sql) {
  Status outcome = db.execute(sql);
  for (int retry = 0; !outcome && retry < kBusyRetries && busy(db); ++retry) {
    std::this_thread::sleep_for(kBusyRetryWait);
    outcome = db.execute(sql);
  }
  return outcome;
}

}  // namespace

WriteBatches::WriteBatches(VaultDb& db, BatchOptions options)
    : db_(db), options_(std::move(options)), pause_chance_(std::random_device{}()) {
  db_.tune_for_batches();
  if (!options_.audit_lines) {
    options_.audit_lines = [op = options_.op](std::vector<AuditEntry> entries) {
      return audit_entries_text(op, std::move(entries), false);
    };
  }
  recover_unsettled_batches(db_);
}

WriteBatches::~WriteBatches() {
  if (open_) roll_back();
}

Status WriteBatches::begin() {
  const bool immediate = options_.begin == BatchBegin::Immediate;
  if (Status begun = execute_retrying_busy(db_, immediate ? kBeginImmediate : kBeginDeferred); !begun)
    return begun;
  open_ = true;
  audit_.clear();
  // A deferred batch takes the lock with its first write; its clock starts there.
  timing_ = immediate;
  started_ = std::chrono::steady_clock::now();
  if (options_.on_begin) {
    if (Status ready = options_.on_begin(); !ready) {
      roll_back();
      return ready;
    }
  }
  return {};
}

Status WriteBatches::add(const Change& change) {
  if (!open_)
    if (Status begun = begin(); !begun) return begun;
  auto entry = change();
  if (!entry) {
    roll_back();
    return std::move(entry).take_error();
  }
  if (*entry) {
    if (!timing_) started_ = std::chrono::steady_clock::now();
    timing_ = true;
    audit_.push_back(std::move(**entry));
  }
  if (!timing_) return {};
  // The end of the batch writes what its changes left for it and commits:
  // the hold must leave room for that, as long for each change as the last
  // batch's end took. The first batch, with nothing to go by, is small.
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  const bool full = end_per_change_
                        ? elapsed + *end_per_change_ * static_cast<long>(audit_.size()) >= kBatchHold
                        : audit_.size() >= kFirstBatchChanges || elapsed * kFirstBatchHoldShare >= kBatchHold;
  if (!full) return {};
  if (Status committed = commit(); !committed) return committed;
  pause();
  return {};
}

Status WriteBatches::commit() {
  if (!open_) return {};
  // A kill that asks politely waits until the batch and its audit lines are
  // both written.
  DeferredSignals held;
  const auto end_start = std::chrono::steady_clock::now();
  if (options_.on_commit) {
    if (Status written = options_.on_commit(); !written) {
      roll_back();
      return written;
    }
  }
  if (!audit_.empty()) {
    std::vector<std::string> uids;
    for (const AuditEntry& entry : audit_) uids.push_back(entry.uid);
    staged_.stage(batch_check(options_.effect, uids, options_.tag), options_.audit_lines(audit_));
  }
  if (Status committed = execute_retrying_busy(db_, kCommitBatch); !committed) {
    staged_.drop();
    roll_back();
    return committed;
  }
  const auto committed_at = std::chrono::steady_clock::now();
  committed_at_ = committed_at;
  version_at_commit_ = db_.data_version();
  // An end slowed by a reader (or the disk) once counts at most as a whole
  // hold: it must not shrink every later batch to nothing.
  if (!audit_.empty()) {
    const auto end = std::min<std::chrono::steady_clock::duration>(committed_at - end_start, kBatchHold);
    end_per_change_ = end / static_cast<long>(audit_.size());
  }
  last_hold_ = timing_ ? committed_at - started_ : committed_at - end_start;
  open_ = false;
  saved_ += audit_.size();
  if (!audit_.empty()) staged_.settle();
  audit_.clear();
  return {};
}

void WriteBatches::roll_back() {
  // A failed rollback leaves nothing to undo: SQLite has already ended the
  // transaction, or the journal is rolled back when the vault is next opened.
  db_.execute(kRollbackBatch).ok();
  open_ = false;
  audit_.clear();
}

void WriteBatches::pause() {
  std::uniform_int_distribution<long> extra(0, kBatchPauseSpread.count());
  std::chrono::milliseconds spacing = kWriterLateSpacing;
  for (const WriterRetrySpacing& row : kWriterRetrySpacing) {
    if (last_hold_ <= row.hold) {
      spacing = row.spacing;
      break;
    }
  }
  const auto start = committed_at_;
  const auto least = start + kBatchPauseLeast;
  const auto longest = start + spacing + kBatchPauseSlack + std::chrono::milliseconds(extra(pause_chance_));
  // Without a version to compare (the read failed), the pause is whole.
  const std::optional<uint32_t> ours = version_at_commit_;
  for (auto now = std::chrono::steady_clock::now(); now < longest; now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kBatchPausePoll, longest - now));
    if (!ours || std::chrono::steady_clock::now() < least) continue;
    const std::optional<uint32_t> seen = db_.data_version();
    if (seen && *seen != *ours) return;
  }
}

}  // namespace vandu
