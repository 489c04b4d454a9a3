#pragma once
// Where the literals of the rows' start and line searches occur in a text
// (GateSpec::starts, GateSpec::within_line), found for every row in one
// pass: the gates' census walk lists every occurrence of these literals as
// it passes them (LiteralCensus's placed literals), so a text whose gates
// open several such rows is read once, not once per row, and each row picks
// its own literals' occurrences out of that one list.
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stage_a/literal_census.h"

namespace fenx {

struct GatedPattern;
struct GateCensus;

class LiteralIndex {
 public:
  static constexpr size_t kMaxLiterals = 512;
  // Some of a row's literals, by their ids in the index.
  using Ids = std::bitset<kMaxLiterals>;

  // The census lists the occurrences only for texts of at least this many
  // bytes; shorter ones are searched whole, as the plain search does.
  static constexpr size_t kMinIndexedBytes = 256;

  // The index of the literals of every row of every_gated_pattern().
  static const LiteralIndex& of_every_row();
  explicit LiteralIndex(const std::vector<const GatedPattern*>& rows);
  LiteralIndex(const LiteralIndex&) = delete;
  LiteralIndex& operator=(const LiteralIndex&) = delete;

  // The ids of literals the index holds (ASCII letters compared without case).
  Ids ids_of(const std::vector<std::string_view>& literals) const;
  size_t length(size_t id) const { return literals_[id].size(); }
  // Every literal, by id: the census's placed literals.
  std::vector<std::string_view> literals() const { return {literals_.begin(), literals_.end()}; }

 private:
  std::vector<std::string> literals_;  // ASCII letters lower-cased, each once
};

// The occurrences of the index's literals in the text a census was taken of.
class LiteralHits {
 public:
  LiteralHits(const LiteralIndex& index, const GateCensus& census);
  // Whether the census listed the occurrences (see kMinIndexedBytes); the
  // others below may be asked only then.
  bool served() const { return hits_ != nullptr; }
  // Where the occurrences of the literals start, ascending, each once.
  std::vector<size_t> starts(const LiteralIndex::Ids& ids) const;
  // Where they end, ascending.
  std::vector<size_t> ends(const LiteralIndex::Ids& ids) const;
  // Where the lines that hold one start (the line of its last byte),
  // ascending, each once.
  std::vector<size_t> line_starts(const LiteralIndex::Ids& ids) const;

 private:
  const LiteralIndex* index_;
  std::string_view text_;
  const std::vector<LiteralCensus::Placed>* hits_;  // by end; null when not listed
};

}  // namespace fenx
