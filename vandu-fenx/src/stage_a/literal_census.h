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
#include <vector>

namespace fenx {

class LiteralCensus {
 public:
  static constexpr size_t kMaxLiterals = 768;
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

  // The ids of the literals that occur in text.
  Occurrences found_in(std::string_view text) const;

 private:
  struct Scan {
    Occurrences found;
    std::vector<uint8_t> progress;  // per state: how much of what ends here is found
  };
  // Records the literals ending at text[last] in the state whose row starts
  // at `row`.
  void record(uint32_t row, size_t last, std::string_view text, Scan& scan) const;
  template <typename Step>
  void walk(const Step* steps, std::string_view text, Scan& scan) const;

  std::vector<std::string> literals_;          // folded, one per id
  size_t overlap_ = 0;                         // the longest literal's length less one
  std::vector<std::vector<uint16_t>> ending_;  // per state: ids of the literals ending here wanted as words
  std::array<uint8_t, 256> byte_class_{};
  size_t class_count_ = 1;
  // Rows are a power of two wide, so a row's state is found by a shift.
  unsigned row_shift_ = 0;
  // State x class: the next state's row offset. States from
  // first_accepting_ on are those in which some literal ends. One of the two
  // tables is used: the narrow one when every offset fits.
  std::vector<uint16_t> narrow_steps_;
  std::vector<uint32_t> wide_steps_;
  uint32_t first_accepting_ = 0;
  std::vector<Found> output_;  // per state: literals ending here
};

}  // namespace fenx
