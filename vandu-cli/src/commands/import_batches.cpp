#include "commands/import_batches.h"

#include <nlohmann/json.hpp>
#include <thread>

#include "platform/deferred_signals.h"
#include "vault/vault_writes.h"

namespace vandu {
namespace {

constexpr std::string_view kImportOp = "import";
constexpr std::string_view kBeginBatch = "BEGIN DEFERRED";
constexpr std::string_view kCommitBatch = "COMMIT";
constexpr std::string_view kRollbackBatch = "ROLLBACK";

}  // namespace

ImportBatches::ImportBatches(VaultDb& db) : db_(db), pause_chance_(std::random_device{}()) {}

ImportBatches::~ImportBatches() {
  if (open_) roll_back();
}

Status ImportBatches::add(const Vandu& item, std::size_t line) {
  if (!open_) {
    if (Status begun = db_.execute(kBeginBatch); !begun) return begun;
    open_ = true;
    open_first_line_ = line;
    audit_.clear();
  }
  if (Status written = write_new_item(db_, item, false); !written) {
    roll_back();
    return written;
  }
  // The clock starts with the first write, which is when the lock is taken.
  if (audit_.empty()) started_ = std::chrono::steady_clock::now();
  audit_.push_back(AuditEntry{item.uid, audit_details({{"bytes", item.byte_size}})});
  if (std::chrono::steady_clock::now() - started_ < kImportBatchBudget) return {};
  if (Status committed = commit(); !committed) return committed;
  pause();
  return {};
}

Status ImportBatches::commit() {
  if (!open_) return {};
  // A kill that asks politely waits until the batch and its audit lines are
  // both written.
  DeferredSignals held;
  if (Status committed = db_.execute(kCommitBatch); !committed) {
    roll_back();
    return committed;
  }
  open_ = false;
  saved_ += audit_.size();
  append_audit_entries(std::string(kImportOp), std::move(audit_), false);
  audit_.clear();
  return {};
}

std::size_t ImportBatches::first_unsaved_line(std::size_t current_line) const {
  if (open_) return open_first_line_;
  return rolled_back_first_line_ != 0 ? rolled_back_first_line_ : current_line;
}

void ImportBatches::roll_back() {
  // A failed rollback leaves nothing to undo: SQLite has already ended the
  // transaction, or the journal is rolled back when the vault is next opened.
  db_.execute(kRollbackBatch).ok();
  open_ = false;
  rolled_back_first_line_ = open_first_line_;
  audit_.clear();
}

void ImportBatches::pause() {
  std::uniform_int_distribution<long> extra(0, kImportPauseSpread.count());
  std::this_thread::sleep_for(kImportPauseMin + std::chrono::milliseconds(extra(pause_chance_)));
}

}  // namespace vandu
