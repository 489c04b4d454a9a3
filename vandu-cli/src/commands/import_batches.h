#pragma once
// How `import` writes its items: in the short batches of write_batches.h,
// each new item with its "import" audit line, keeping track of the input
// lines so that a run that stops can say from which line nothing was saved.
//
//   ImportBatches batches(db);
//   for (...) if (Status s = batches.add(item, line); !s) return stopped(s,
//   batches.first_unsaved_line(line)); Status done = batches.commit();
#include <cstddef>

#include "commands/write_batches.h"
#include "util/error.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

class ImportBatches {
 public:
  explicit ImportBatches(VaultDb& db);

  // Writes the new item (from input line `line`) into the open batch,
  // beginning one when none is open, and commits the batch once its time is
  // up. On failure the open batch is rolled back whole.
  Status add(const Vandu& item, std::size_t line);
  // Commits the open batch, if there is one. On failure it is rolled back.
  Status commit();

  // Items committed so far.
  std::size_t saved() const { return batches_.saved(); }
  // The first input line whose item is not saved, when the run stops at
  // `current_line`: the first line of a batch that was rolled back, or
  // `current_line` itself.
  std::size_t first_unsaved_line(std::size_t current_line) const;

 private:
  Status settle(Status outcome);

  VaultDb& db_;
  WriteBatches batches_;
  std::size_t open_first_line_ = 0;
  std::size_t rolled_back_first_line_ = 0;  // 0: nothing rolled back
};

}  // namespace vandu
