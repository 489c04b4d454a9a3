#pragma once
// The audit lines of a batch of changes, on the disk before the batch
// commits. A process killed between a commit and its audit lines would
// otherwise leave changes that the log never mentions: here the lines are
// staged first in a file of this run ("audit-pending-{pid}-{n}.log" in the
// state folder, with a description of how to tell whether the batch
// committed), flushed, and only then is the batch committed; after the
// commit they are appended to the log, flushed, and the staged file is
// emptied. A later run that finds a staged file whose run has ended (it
// holds the file's lock while it lives) asks the vault whether the batch
// committed and, if so, appends the lines, marked recovered.
//
//   StagedAudit staged;
//   staged.stage(check, lines);   // before COMMIT
//   ... COMMIT ...
//   committed ? staged.settle() : staged.drop();
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vandu {

class StagedAudit {
 public:
  StagedAudit() = default;
  // Removes this run's staged file.
  ~StagedAudit();
  StagedAudit(const StagedAudit&) = delete;
  StagedAudit& operator=(const StagedAudit&) = delete;

  // Writes `check` (one line of JSON that says how to tell whether the
  // batch committed) and the batch's audit `lines` to the staged file and
  // flushes it. A failure loses only the protection: the caller goes on.
  void stage(std::string_view check, std::string_view lines);
  // The staged batch committed: its lines are appended to the log and
  // flushed, and the staged file is emptied.
  void settle();
  // The staged batch did not commit: the staged file is emptied.
  void drop();

 private:
  bool open_file();
  void empty();

  int fd_ = -1;
  std::filesystem::path path_;
  std::string lines_;
};

// What a staged file left by an ended run holds.
struct UnsettledBatch {
  std::string check;  // the JSON line that says how to tell
  std::string lines;  // the audit lines, as they would have been appended
};

// Goes through the staged files of runs that have ended. `committed` says
// whether a batch's changes are in the vault; when they are, its lines are
// appended to the log (each marked with "recovered": true in its details)
// unless the log already holds them. Each file is removed afterwards;
// one whose outcome cannot be told now (nullopt) is left for a later run.
// Never fails.
void recover_unsettled_audit(const std::function<std::optional<bool>(const UnsettledBatch&)>& committed);

}  // namespace vandu
