#pragma once
// How `import` writes its items: in transactions bounded by time, a few tens
// of milliseconds each, with a short pause after every commit. The vault's
// write lock is then free between batches, long enough for the desktop
// application (which waits for it up to its busy timeout) to get its own
// writes in, and one disk flush serves a whole batch instead of one item.
//
// Each item is whole inside its batch: its row, its index rows and its
// queued push are committed together or not at all, and the audit lines of
// a batch are appended in one write right after its commit, with the
// signals that end the process held back in between.
//
//   ImportBatches batches(db);
//   for (...) if (Status s = batches.add(item, line); !s) return stopped(s,
//   batches.first_unsaved_line(line)); Status done = batches.commit();
#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

#include "app/audit_log.h"
#include "util/error.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

// How long one batch may hold the write lock before it commits (its commit
// adds one disk flush on top).
inline constexpr std::chrono::milliseconds kImportBatchBudget{20};
// The pause after a commit that leaves the lock free: its least length and
// the most that chance adds to it, so that the pauses do not fall into step
// with another writer's retries.
inline constexpr std::chrono::milliseconds kImportPauseMin{8};
inline constexpr std::chrono::milliseconds kImportPauseSpread{8};

class ImportBatches {
 public:
  explicit ImportBatches(VaultDb& db);
  // An open batch that was never committed is rolled back.
  ~ImportBatches();
  ImportBatches(const ImportBatches&) = delete;
  ImportBatches& operator=(const ImportBatches&) = delete;

  // Writes the new item (from input line `line`) into the open batch,
  // beginning one when none is open, and commits the batch once its time is
  // up. On failure the open batch is rolled back whole.
  Status add(const Vandu& item, std::size_t line);
  // Commits the open batch, if there is one. On failure it is rolled back.
  Status commit();

  // Items committed so far.
  std::size_t saved() const { return saved_; }
  // The first input line whose item is not saved, when the run stops at
  // `current_line`: the first line of a batch that was rolled back, or
  // `current_line` itself.
  std::size_t first_unsaved_line(std::size_t current_line) const;

 private:
  void roll_back();
  void pause();

  VaultDb& db_;
  bool open_ = false;
  std::size_t open_first_line_ = 0;
  std::size_t rolled_back_first_line_ = 0;  // 0: nothing rolled back
  std::chrono::steady_clock::time_point started_;
  std::vector<AuditEntry> audit_;
  std::size_t saved_ = 0;
  std::minstd_rand pause_chance_;
};

}  // namespace vandu
