#pragma once
// A second regular-expression engine that answers one question only: does a
// pattern match anywhere in a text? It is Vectorscan, an automaton engine
// that reads the text once, so its time is linear in the text whatever the
// pattern; it reports neither spans nor groups, and only decides whether a
// match exists, which is all that leftmost-first and greedy rules leave
// unchanged.
//
// It accepts less than the backtracking engine (no \b in Unicode mode, no
// embedded start anchors, bounded repeats) and knows `$` only as "at the end
// or before a final line feed". Callers therefore keep the backtracking
// engine as the definition and use this one where it gives the same answer:
//   - `ascii` mode reads bytes; on an all-ASCII text it agrees with the
//     Unicode-aware definition, because every shorthand class and \b then
//     sees only ASCII characters;
//   - `unicode` mode reads UTF-8 with Unicode classes and case folding and
//     is meant for texts that are valid UTF-8;
//   - neither may decide a pattern that holds `$` or `\Z` on a text that ends
//     with a line feed (see ends_only_dollar_sensitive).
//
// A LinearRegex is cheap to copy and may be used from any thread at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace fenx {

enum class LinearMode { ascii, unicode };

class LinearRegex {
 public:
  // Nothing when the engine cannot compile the pattern in that mode; the
  // caller then keeps to the backtracking engine.
  static std::optional<LinearRegex> compile(std::string_view pattern, LinearMode mode);

  // True when the pattern matches anywhere in text. In unicode mode the text
  // must be valid UTF-8.
  bool matches(std::string_view text) const;

  struct Database;

 private:
  explicit LinearRegex(std::shared_ptr<const Database> database) : database_(std::move(database)) {}
  std::shared_ptr<const Database> database_;
};

// Where a fixed set of literals occurs in a text, found in one linear pass
// of the same engine: ASCII letters compared without case, other bytes as
// they are (as the literal census compares them).
class LiteralPositions {
 public:
  // Nothing when the engine cannot take the literals; literals must not be
  // empty.
  static std::optional<LiteralPositions> compile(const std::vector<std::string_view>& literals);

  // The offsets where an occurrence of a literal starts, ascending, each once.
  std::vector<size_t> starts(std::string_view text) const;
  // Every occurrence of a literal: where it ends and which literal it is (its
  // index in the list compiled), in the order of their ends.
  struct Hit {
    uint32_t end;
    uint32_t literal;
  };
  std::vector<Hit> hits(std::string_view text) const;
  size_t length(uint32_t literal) const { return lengths_[literal]; }

 private:
  LiteralPositions(std::shared_ptr<const LinearRegex::Database> database, std::vector<size_t> lengths)
      : database_(std::move(database)), lengths_(std::move(lengths)) {}
  std::shared_ptr<const LinearRegex::Database> database_;
  std::vector<size_t> lengths_;  // of each literal, by its id in the database
};

// True when a pattern may hold an end anchor whose meaning before a final
// line feed differs between the two engines (`$` or `\Z`). Errs towards true:
// an escaped or bracketed `$` counts too.
bool ends_only_dollar_sensitive(std::string_view pattern);

}  // namespace fenx
