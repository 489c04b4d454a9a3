#pragma once
// Where the literals of the rows' start and line searches occur in a text
// (GateSpec::starts, GateSpec::within_line), found for every row in one
// Vectorscan pass: a text whose gates open several such rows is read once,
// not once per row, and each row picks its own literals' occurrences out of
// that one list.
#include <atomic>
#include <bitset>
#include <cstddef>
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
  static constexpr size_t kMaxLiterals = 512;
  // Some of a row's literals, by their ids in the index.
  using Ids = std::bitset<kMaxLiterals>;

  // The database costs more to compile than a short text costs to search
  // whole: it is compiled on the first subject of kMinSubjectBytes, or once
  // the subjects asked about add up to kCompileAfterBytes; from then on it
  // serves every subject of at least kMinIndexedBytes, and shorter ones are
  // searched whole.
  static constexpr size_t kMinSubjectBytes = 4096;
  static constexpr size_t kCompileAfterBytes = 64 * 1024;
  static constexpr size_t kMinIndexedBytes = 256;

  // The index of the literals of every row of every_gated_pattern().
  static const LiteralIndex& of_every_row();
  explicit LiteralIndex(const std::vector<const GatedPattern*>& rows);
  LiteralIndex(const LiteralIndex&) = delete;
  LiteralIndex& operator=(const LiteralIndex&) = delete;

  // The ids of literals the index holds (ASCII letters compared without case).
  Ids ids_of(const std::vector<std::string_view>& literals) const;
  size_t length(size_t id) const { return literals_[id].size(); }
  // The literal search for a subject of `bytes` bytes; null when the subject
  // is too short to gain from it or the engine cannot take the literals.
  const LiteralPositions* for_subject(size_t bytes) const;

 private:
  std::vector<std::string> literals_;  // ASCII letters lower-cased, each once
  mutable std::atomic<size_t> asked_bytes_{0};
  mutable std::once_flag once_;
  mutable std::optional<LiteralPositions> positions_;
  mutable std::atomic<bool> compiled_{false};
};

// The occurrences of the index's literals in one text, found on first need.
class LiteralHits {
 public:
  LiteralHits(const LiteralIndex& index, std::string_view text) : index_(&index), text_(text) {}
  // Whether the index serves this text (see for_subject); the others below
  // may be asked only then.
  bool served() const { return hits() != nullptr; }
  // Where the occurrences of the literals start, ascending, each once.
  std::vector<size_t> starts(const LiteralIndex::Ids& ids) const;
  // Where they end, ascending.
  std::vector<size_t> ends(const LiteralIndex::Ids& ids) const;
  // Where the lines that hold one start (the line of its last byte),
  // ascending, each once.
  std::vector<size_t> line_starts(const LiteralIndex::Ids& ids) const;

 private:
  const std::vector<LiteralPositions::Hit>* hits() const;
  const LiteralIndex* index_;
  std::string_view text_;
  // Nothing until asked; then the hits by end, or nothing more when the
  // index does not serve the text.
  mutable std::optional<std::optional<std::vector<LiteralPositions::Hit>>> hits_;
};

}  // namespace fenx
