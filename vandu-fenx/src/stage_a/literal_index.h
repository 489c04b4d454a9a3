#pragma once
// Where the literals of the rows' start and line searches occur in a text
// (GateSpec::starts, GateSpec::within_line), found for many rows in one
// Vectorscan pass: a text whose gates open several such rows is read once,
// not once per row, and each row picks its own literals' occurrences out of
// that one list. A literal of one or two bytes slows the engine's pass for
// every literal it scans for and occurs often, so a row that has one is
// searched for in a pass of its own, made only when that row asks.
#include <atomic>
#include <bitset>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/linear_regex.h"

namespace fenx {

struct GatedPattern;

class LiteralIndex {
 public:
  static constexpr size_t kMaxLiterals = 1024;
  // Literals shorter than this put their row in a group of its own.
  static constexpr size_t kShortLiteralBytes = 3;
  // A database costs more to compile than a short text costs to search
  // whole: a group's is compiled on the first subject of kMinSubjectBytes,
  // or once the subjects asked about add up to kCompileAfterBytes; from then
  // on it serves every subject of at least kMinIndexedBytes, and shorter
  // ones are searched whole.
  static constexpr size_t kMinSubjectBytes = 4096;
  static constexpr size_t kCompileAfterBytes = 64 * 1024;
  static constexpr size_t kMinIndexedBytes = 256;

  // Some of a row's literals: the group that holds them and their ids in it.
  struct Placed {
    size_t group = 0;
    std::bitset<kMaxLiterals> ids;
  };

  // The index of the literals of every row of every_gated_pattern().
  static const LiteralIndex& of_every_row();
  explicit LiteralIndex(const std::vector<const GatedPattern*>& rows);
  LiteralIndex(const LiteralIndex&) = delete;
  LiteralIndex& operator=(const LiteralIndex&) = delete;

  // The literals of `row` (some of its start or line literals; ASCII letters
  // compared without case) as the index holds them.
  Placed placed(const GatedPattern& row, const std::vector<std::string_view>& literals) const;
  size_t groups() const { return groups_.size(); }
  size_t length(size_t group, size_t id) const { return groups_[group]->literals[id].size(); }
  // The literal search of a group for a subject of `bytes` bytes; null when
  // the subject is too short to gain from it or the engine cannot take the
  // literals.
  const LiteralPositions* for_subject(size_t group, size_t bytes) const;

 private:
  struct Group {
    const char* row = nullptr;          // the text of the one row of an own group
    std::vector<std::string> literals;  // ASCII letters lower-cased, each once
    std::atomic<size_t> asked_bytes{0};
    std::once_flag once;
    std::optional<LiteralPositions> positions;
    std::atomic<bool> compiled{false};
  };
  std::vector<std::unique_ptr<Group>> groups_;  // the shared group first
};

// The occurrences of the index's literals in one text, each group's found
// on first need.
class LiteralHits {
 public:
  LiteralHits(const LiteralIndex& index, std::string_view text);
  // Whether the group's search serves this text (see for_subject); the
  // others below may be asked only then.
  bool serves(const LiteralIndex::Placed& literals) const;
  // Where the occurrences of the literals start, ascending, each once.
  std::vector<size_t> starts(const LiteralIndex::Placed& literals) const;
  // Where they end, ascending.
  std::vector<size_t> ends(const LiteralIndex::Placed& literals) const;
  // Where the lines that hold one start (the line of its last byte),
  // ascending, each once.
  std::vector<size_t> line_starts(const LiteralIndex::Placed& literals) const;

 private:
  const std::vector<LiteralPositions::Hit>* hits(size_t group) const;
  const LiteralIndex* index_;
  std::string_view text_;
  // Per group: nothing until asked; then the hits by end, or nothing more
  // when the group does not serve the text.
  mutable std::vector<std::optional<std::optional<std::vector<LiteralPositions::Hit>>>> hits_;
};

}  // namespace fenx
