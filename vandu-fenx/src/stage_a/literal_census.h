#pragma once
// Which of a fixed set of short literals occur in a text, found in one pass.
//
// The detectors use the answer as a cheap necessary condition: a pattern
// that needs one of its literals cannot match a text that holds none of them,
// so its regular-expression search is skipped. ASCII letters are compared
// without case, which keeps the answer a superset of what a case-sensitive
// or ASCII-caseless search would find.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fenx {

class LiteralCensus {
 public:
  static constexpr size_t kMaxLiterals = 1024;
  using Found = std::bitset<kMaxLiterals>;

  // literals: non-empty, at most kMaxLiterals of them. Duplicates (also
  // those equal but for the case of ASCII letters) share one id. Every
  // literal is also looked for as a word.
  explicit LiteralCensus(const std::vector<std::string_view>& literals);
  // Only the literals of `words` are looked for as words; those of
  // `literals` are only looked for. A literal in both lists has one id.
  // A census that asks no more than it needs settles a literal at its first
  // occurrence: a colon between digits, say, is then passed over at once
  // instead of being judged as a word again at every clock time.
  LiteralCensus(const std::vector<std::string_view>& literals, const std::vector<std::string_view>& words);
  // Also the literals of `placed`, whose every occurrence a census that asks
  // for them lists (see found_in); a literal there has the id it has in the
  // other lists, if it is in one.
  LiteralCensus(const std::vector<std::string_view>& literals, const std::vector<std::string_view>& words,
                const std::vector<std::string_view>& placed);

  // The id of a literal given to the constructor.
  size_t id_of(std::string_view literal) const;
  size_t size() const { return literals_.size(); }

  struct Occurrences {
    Found anywhere;
    // Occurring as a word: the bytes right before and after the literal are
    // not ASCII letters, digits or underscores (or there are none). Every
    // occurrence that a Unicode-aware \b marks on both sides counts. Only
    // the literals looked for as words are in it.
    Found as_word;
  };

  // An occurrence of a placed literal: where it ends and which it is (its
  // place in the `placed` list).
  struct Placed {
    uint32_t end;
    uint32_t literal;
  };

  // The ids of the literals that occur in text; with `places`, also every
  // occurrence of a placed literal, in the order of their ends, appended to
  // it. The walk is the same: a placed literal's states are never settled,
  // so each of its occurrences costs one stop of the walk.
  Occurrences found_in(std::string_view text, std::vector<Placed>* places = nullptr) const;

 private:
  // A text is walked in this many parts side by side once each part would be
  // at least kMinPartBytes long (and longer than every literal).
  static constexpr size_t kParts = 4;
  static constexpr size_t kMinPartBytes = 64;
  struct Scan {
    Occurrences found;
    // Per state (by its progress index): how much of what ends there is
    // found, and the indices that the scan changed. The array is the
    // thread's, kept as the census starts a scan: a copy per text cost more
    // than a short text's walk.
    uint8_t* progress = nullptr;
    std::vector<uint32_t>* changed = nullptr;
    // Where the placed literals' occurrences go, per part of the text walked
    // side by side, and the ends each part lists: the parts overlap, and an
    // occurrence is listed by one part only.
    std::vector<Placed>* places = nullptr;
    std::array<std::vector<Placed>, kParts> later_parts;
    std::array<size_t, kParts> lists_from{};
    std::array<size_t, kParts> lists_to{};
  };
  // Records the literals ending at text[last] in the state whose row starts
  // at `row`, found by the walk of part `part`.
  void record(uint32_t row, size_t last, std::string_view text, Scan& scan, size_t part) const;
  template <typename Step, class Layout>
  void walk(const Step* steps, std::string_view text, Scan& scan, Layout layout) const;
  // A step's value divided by this power of two is an index of its own per
  // state (see build_automaton).
  size_t progress_index(uint32_t step) const { return step >> row_shift_; }
  // The states of the literals' trie: one per distinct prefix, the empty one
  // included.
  size_t count_states() const;
  void build_automaton(const Found& wanted_as_word, const std::vector<uint16_t>& place_of);

  std::vector<std::string> literals_;              // folded, one per id
  std::unordered_map<std::string, uint16_t> ids_;  // folded literal -> id
  size_t overlap_ = 0;                             // the longest literal's length less one
  std::array<uint8_t, 256> byte_class_{};
  size_t class_count_ = 1;
  unsigned row_shift_ = 0;
  // A step's value shifted left by this is its row's offset in the table.
  unsigned step_shift_ = 0;
  // State x class: the next state's row offset over the grain (see
  // build_automaton). One of the two tables is used: the narrow one when
  // every value fits.
  std::vector<uint16_t> narrow_steps_;
  std::vector<uint32_t> wide_steps_;
  // Per progress index: what a scan starts from (kUnseen where literals
  // end, settled elsewhere), and the stretch of `outputs_` that lists the
  // literals ending in that state, each with whether it is wanted as a word.
  std::vector<uint8_t> initial_progress_;
  // The same for a scan that lists the placed literals.
  std::vector<uint8_t> placing_progress_;
  struct Ending {
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  std::vector<Ending> endings_;
  struct Output {
    uint16_t id;
    bool as_word;
    uint16_t place;  // in the placed list, or kNoPlace
  };
  static constexpr uint16_t kNoPlace = UINT16_MAX;
  std::vector<Output> outputs_;
  std::vector<uint16_t> lengths_;  // per id
  // Tells this census's arrays from those of any other, in the thread's
  // copies of them.
  uint64_t serial_ = 0;
};

}  // namespace fenx
