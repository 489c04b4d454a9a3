#pragma once
// Cheap necessary conditions for the stage-A patterns. Most patterns can
// only match a text that holds one of a few literals (a vendor prefix, a key
// word, a punctuation mark). One pass over a text finds which of all those
// literals it holds; a pattern whose gate is then closed cannot match and is
// not searched. The gates never change a result, they only skip searches
// that would find nothing.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "stage_a/literal_census.h"
#include "stage_a/literal_index.h"
#include "util/linear_regex.h"
#include "util/narrow_text.h"

namespace fenx {

// Shapes that some digit patterns need, judged on texts in which no character
// outside ASCII is a digit: in other texts `\d` also matches characters
// outside ASCII, so there every shape counts as present. Their patterns
// write blanks as a literal space, except that of phone_digits, which takes
// `\s` and so is also present in every text with white space outside ASCII.
enum class Shape {
  none,
  digit_run_13,  // 13 ASCII digits in a row, single blanks or hyphens allowed between them
  iban_start,    // two ASCII capitals, two ASCII digits, ten capitals, digits or blanks
  phone_groups,  // ASCII digits grouped 3, 3 and 4, joined by hyphens or dots, after a word boundary
  clock_time,    // two ASCII digits, a colon and two ASCII digits
  phone_digits,  // a digit, six or more digits, white space or ( ) . -, and a digit
  dotted_quad,   // four groups of one to three digits joined by dots, after a word boundary
  // A plus sign, a digit, seven or more digits, blanks, ( ) . or - and a
  // digit; three digits in parentheses, a blank or none, three digits, a
  // hyphen, dot or blank and four digits; or the phone groups.
  phone_any,
  syslog_clock,  // a digit, a blank, then hh:mm:ss and a blank, in ASCII digits
  iso_stamp,     // dddd-dd-dd, a blank or T, and hh:mm, in ASCII digits (- or /)
  // Shapes of the context patterns, judged on any text: bytes above ASCII
  // count as whatever keeps the shape possible.
  key_assignment,       // a word ending in key, secret, token, passwd, password or auth, : or =, a value
  password_assignment,  // a word ending in pass, pwd, passwd, password or passphrase, then : or =
  code_digits,          // "code" or "otp", then a digit soon after, or after "is" or a colon
  address_userinfo,     // "://", a user part, a colon, a password, an at sign and a host byte
};

// A few literals written in place in a constant table row.
class GateLiterals {
 public:
  static constexpr size_t kMax = 40;
  constexpr GateLiterals() = default;
  constexpr GateLiterals(std::initializer_list<std::string_view> literals) {
    // More than kMax literals stops the compilation of a constant row.
    if (literals.size() > kMax) throw "too many gate literals";
    for (std::string_view literal : literals) items_[size_++] = literal;
  }
  constexpr const std::string_view* begin() const { return items_.data(); }
  constexpr const std::string_view* end() const { return items_.data() + size_; }
  constexpr bool empty() const { return size_ == 0; }

 private:
  std::array<std::string_view, kMax> items_{};
  size_t size_ = 0;
};

// What a pattern's gate asks, written in the pattern's own row. A pattern
// may match a text only if the text holds one of `needs`, one of `words` as
// a word (the pattern has \b on both sides of them), or the alternative
// shape; and the required shape in any case. A GateSpec with neither literals
// nor an alternative shape is gated by its required shape and length alone;
// an empty one leaves the gate always open. ASCII letters are compared
// without case. A literal missing from a GateSpec only costs speed; a wrong one
// would lose matches, which the tests check against plain searches.
struct GateSpec {
  GateLiterals needs;
  GateLiterals words;
  Shape required = Shape::none;
  Shape alternative = Shape::none;
  // For a pattern anchored at both ends of its subject: the most characters
  // a match can hold; 0 when unbounded.
  size_t max_chars = 0;
  // The pattern can also match at the start of the text when that starts
  // with white space.
  bool or_leading_space = false;
  // The pattern is nothing but one of its literals (or words), compared with
  // case. The gate then looks for them byte for byte in the subject (those
  // without letters too, which the census finds in the whole text only), so
  // on an all-ASCII subject an open gate is a match and the pattern need not
  // run.
  bool decides = false;
  // No match holds a line feed, and every match holds one of `needs` or
  // `words`: the pattern is then searched only on the lines that hold one
  // (see for_each_on_literal_lines), which spares a pattern of many caseless
  // key words in many scripts the engine's try at nearly every letter of an
  // open text.
  bool within_line = false;
  // Every match starts with one of these literals (ASCII letters compared
  // without case), or holds one at a fixed distance from its start (see
  // starts_offset): the pattern is then tried only at the places that
  // gives (see for_each_from_starts), not at every position of an
  // open text. Preferred to the line search when a row has both.
  GateLiterals starts;
  // How far into a match one of `starts` begins: between `min` and `max`
  // bytes after the match's start (both 0: the match starts with it). For
  // a pattern whose literal follows a run of fixed length (`\b[0-9a-f]{32}-us`)
  // or a character of a few bytes (`\s--token`).
  struct Offset {
    size_t min = 0;
    size_t max = 0;
  };
  Offset starts_offset{};
  // With `within_line` and `starts`: a match may also start at the start of
  // a line that holds one of `needs` or `words` (a row whose first branch
  // begins with `(?m)^`).
  bool starts_or_line_start = false;
};

struct AsciiScanner;

// The literals a row's start search looks for (its `starts`, when what it
// claims can be used) and those its line search looks for (its `needs` and
// `words`, when it keeps within a line, has no alternative shape and its
// start search, if any, takes line starts); each empty when the row has no
// such search.
std::vector<std::string_view> line_search_literals(const GateSpec& spec);
std::vector<std::string_view> start_search_literals(const GateSpec& spec);

// One stage-A pattern as its detector defines it, in one row: the source
// text, what its gate asks, and the hand-written scanner that stands for it
// (see ascii_scanners.h), if any.
struct GatedPattern {
  const char* text;
  GateSpec gate{};
  const AsciiScanner* scanner = nullptr;
};

// The most rows every_gated_pattern() (gated_patterns.h) may hold, and a set
// of them by their place in it.
inline constexpr size_t kMaxGatedRows = 512;
using GatedRows = std::bitset<kMaxGatedRows>;

// A compiled gate: the literals of its GateSpec as census ids.
struct PatternGate {
  static constexpr size_t kNoRow = kMaxGatedRows;
  bool always_open = true;
  // Its row's place in every_gated_pattern(), or kNoRow for a row not there.
  size_t row = kNoRow;
  LiteralCensus::Found needs;
  LiteralCensus::Found words;
  Shape required = Shape::none;
  Shape alternative = Shape::none;
  // The pattern compares letters without case. Two characters outside ASCII
  // fold onto ASCII letters (U+017F onto s, U+212A onto k); a text holding
  // either opens every caseless gate.
  bool caseless = false;
  bool or_leading_space = false;
  size_t max_chars = 0;
  // For a pattern that compares letters with case: its literals that hold
  // ASCII letters, which the census finds in any case (and for a deciding
  // gate every literal). Such a literal found by the census opens the gate
  // only once it is found again byte for byte in the subject (as a word, for
  // the gate's words); `needs` and `words` hold the others.
  struct CasedLiteral {
    size_t id;
    std::string_view text;
    bool as_word;
    // Its number among the cased literals of every row, under which a
    // census keeps what it found of it; kNoSpelling for a row not there.
    size_t spelling = kNoSpelling;
  };
  static constexpr size_t kNoSpelling = SIZE_MAX;
  std::vector<CasedLiteral> cased;
  // See GateSpec::decides; false unless every literal is looked for byte for byte.
  bool decides = false;
  // Which of the above the gate has, known when it is compiled: a gate is
  // asked on every search, and most have only some of them.
  bool any_needs = false;
  bool any_words = false;
  bool any_literal = false;  // needs, words, cased literals or an alternative shape
  // For a row with a line search: its literals in the literal index.
  std::shared_ptr<const LiteralIndex::Ids> line_literals;
  // For a row with a start search: its `starts` in the literal index, how
  // far into a match they begin, and whether the line search's line starts
  // are starts too.
  std::shared_ptr<const LiteralIndex::Ids> start_literals;
  GateSpec::Offset starts_offset{};
  bool starts_or_line_start = false;
};

// What one text holds of the gate literals.
struct GateCensus {
  LiteralCensus::Found found;
  LiteralCensus::Found found_as_word;
  bool caseless_hazard = false;
  bool ascii = false;
  // The shapes; the digit shapes all present for texts with digits outside
  // ASCII, phone_digits also for texts with white space outside ASCII.
  bool digit_run_13 = true;
  bool iban_start = true;
  bool phone_groups = true;
  bool clock_time = true;
  bool phone_digits = true;
  bool dotted_quad = true;
  bool phone_marked = true;  // the first two branches of phone_any
  bool syslog_clock = true;
  bool iso_stamp = true;
  bool key_assignment = true;
  bool password_assignment = true;
  bool code_digits = true;
  bool address_userinfo = true;
  // The rows whose gates the census leaves open, found from the literals and
  // shapes it saw through an index of the rows by literal: a gate whose row
  // is not among them is closed on every subject, and costs one look. All
  // rows for a census not taken.
  GatedRows open_rows = GatedRows{}.set();
  // The text the census was taken of, and where the gates' cased literals
  // occur in it byte for byte (two offsets per spelling: the first
  // occurrence and the first as a word), each found on the first ask: many
  // gates ask for the same literals, some twice per search.
  std::string_view text;
  mutable std::vector<uint32_t> exact;
  // Every occurrence of the literal index's literals in the text, by end,
  // listed by the census walk for texts of LiteralIndex::kMinIndexedBytes
  // or more (placed_listed).
  std::vector<LiteralCensus::Placed> placed;
  bool placed_listed = false;

  bool holds(Shape shape) const;
};

// The census of a text, which also tells whether the text is all ASCII.
// `narrowed`, the text's narrowed form when one was made, already knows what
// the census asks of the characters outside ASCII, which are then not
// walked again.
GateCensus gate_census_of(std::string_view text, const NarrowText* narrowed = nullptr);

// The gate of a row. The census that gates are judged by holds the literals
// of every row of every_gated_pattern() (gated_patterns.h).
PatternGate compile_gate(const GatedPattern& row);

// Where the gates of a table of rows (each with a `gate`) lie among the rows
// of every_gated_pattern(): when they are consecutive there, the table's
// open rows are read off a census (TextScan::for_each_open_row) without a
// look at each row.
struct GatedRange {
  size_t first = PatternGate::kNoRow;  // kNoRow: not consecutive
  size_t count = 0;
};

template <class Rows>
GatedRange gated_range(const Rows& rows) {
  GatedRange range{rows.empty() ? PatternGate::kNoRow : rows.front().gate.row, rows.size()};
  for (size_t k = 0; k < rows.size() && range.first != PatternGate::kNoRow; ++k) {
    if (rows[k].gate.row != range.first + k) range.first = PatternGate::kNoRow;
  }
  return range;
}

// Whether the census's rows alone close the gate, on every subject: the
// answer for most gates of most texts, asked without a call.
inline bool gate_closed_by_rows(const PatternGate& gate, const GateCensus& census) {
  return !gate.always_open && gate.row != PatternGate::kNoRow && !census.open_rows[gate.row];
}

// Whether the pattern may match `subject`, a part of the text the census was
// taken of.
bool gate_open(const PatternGate& gate, const GateCensus& census, std::string_view subject);
// What the census alone tells of gate_open: a literal the gate looks for byte
// for byte counts as found once the census found it, in any case, in the
// text. Never false where gate_open is true, and it reads nothing of the
// subject but its size and first byte.
bool gate_open_by_census(const PatternGate& gate, const GateCensus& census, std::string_view subject);
// Whether an open gate already is the pattern's answer (see GateSpec::decides).
inline bool gate_decides(const PatternGate& gate, bool ascii_subject) {
  return gate.decides && ascii_subject;
}

}  // namespace fenx
