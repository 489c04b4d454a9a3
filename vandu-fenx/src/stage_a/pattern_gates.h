#pragma once
// Cheap necessary conditions for the stage-A patterns. Most patterns can
// only match a text that holds one of a few literals (a vendor prefix, a key
// word, a punctuation mark). One pass over a text finds which of all those
// literals it holds; a pattern whose gate is then closed cannot match and is
// not searched. The gates never change a result, they only skip searches
// that would find nothing.
#include <cstddef>
#include <string_view>
#include <vector>

#include "stage_a/literal_census.h"

namespace fenx {

// Shapes that some digit patterns need, judged on texts in which no character
// outside ASCII is a digit or white space: in other texts `\d` and `\s` also
// match characters outside ASCII, so there every shape counts as present.
enum class Shape {
  none,
  digit_run_13,  // 13 ASCII digits in a row, single blanks or hyphens allowed between them
  iban_start,    // two ASCII capitals, two ASCII digits, ten capitals, digits or blanks
  phone_groups,  // ASCII digits grouped 3, 3 and 4, joined by hyphens or dots, after a word boundary
  clock_time,    // two ASCII digits, a colon and two ASCII digits
  phone_digits,  // a digit, six or more digits, white space or ( ) . -, and a digit
  dotted_quad,   // four groups of one to three digits joined by dots, after a word boundary
  // Shapes of the context patterns, judged on any text: bytes above ASCII
  // count as whatever keeps the shape possible.
  key_assignment,    // a word ending in key, secret, token, passwd, password or auth, : or =, a value
  code_digits,       // "code" or "otp", then a digit soon after, or after "is" or a colon
  address_userinfo,  // "://", a user part, a colon, a password, an at sign and a host byte
};

// A pattern may match a text only if the text holds one of `needs`, one of
// `words` as a word, or the alternative shape; and the required shape in any
// case. A gate with neither literals nor an alternative shape is gated by its
// required shape alone.
struct PatternGate {
  bool always_open = true;
  LiteralCensus::Found needs;
  LiteralCensus::Found words;
  Shape required = Shape::none;
  Shape alternative = Shape::none;
  // The pattern compares letters without case. Two characters outside ASCII
  // fold onto ASCII letters (U+017F onto s, U+212A onto k); a text holding
  // either opens every caseless gate.
  bool caseless = false;
  // The pattern can also match at the start of the text when that starts
  // with white space.
  bool or_leading_space = false;
  // For a pattern anchored at both ends of its subject: the most characters
  // a match can hold, so a longer subject cannot match; 0 when unbounded.
  size_t max_chars = 0;
};

// What one text holds of the gate literals.
struct GateCensus {
  LiteralCensus::Found found;
  LiteralCensus::Found found_as_word;
  bool caseless_hazard = false;
  bool ascii = false;
  // The shapes; all present for texts with digits or white space outside ASCII.
  bool digit_run_13 = true;
  bool iban_start = true;
  bool phone_groups = true;
  bool clock_time = true;
  bool phone_digits = true;
  bool dotted_quad = true;
  bool key_assignment = true;
  bool code_digits = true;
  bool address_userinfo = true;

  bool holds(Shape shape) const;
};

// The census of a text, which also tells whether the text is all ASCII.
GateCensus gate_census_of(std::string_view text);

// The gate of the pattern with this source text; an always-open gate for a
// pattern that has none.
const PatternGate& gate_for(std::string_view pattern_text);

// Whether the pattern may match `subject`, a part of the text the census was
// taken of.
bool gate_open(const PatternGate& gate, const GateCensus& census, std::string_view subject);

// Every pattern text that has a gate (for tests).
std::vector<std::string_view> gated_pattern_texts();

}  // namespace fenx
