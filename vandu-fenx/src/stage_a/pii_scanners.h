#pragma once
// Hand-written scanners for the personal-data patterns that run on most
// texts, for all-ASCII texts and for the narrowed form of other texts (see
// util/narrow_text.h), whose stand-in bytes count as the classes they stand
// for: `\d` and `\w` for a digit, `\w` for another word character, `\s`
// for white space. On such a text each one finds exactly the match that its
// pattern's search from the same position finds (same start, same end, the
// characters before the position still counting for word boundaries), so
// iterating with it gives the pattern's successive matches, their offsets
// those of the narrowed text. On any other text the patterns themselves run.
#include <optional>
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

// The phone pattern `\+?\(?\d[\d\s().-]{6,17}\d`: an optional plus sign, an
// optional opening parenthesis, a digit, then the longest run of 6 to 17
// digits, white space, parentheses, dots and hyphens that is followed by a
// digit, that digit included.
std::optional<Span> next_phone_match(std::string_view narrow_text, size_t from);

// The pattern of phone numbers written with a slash after the area code
// `(?<![\w/.])0\d{1,5}/\d+(?:[ -]\d+)*`: a trunk 0 that starts a word,
// one to five more digits, a slash, digits, and more digits after single
// blanks or hyphens, as far as they go (030/1234567, 011/123-4567).
std::optional<Span> next_slashed_phone_match(std::string_view narrow_text, size_t from);

// The card number pattern `\b(?:\d[ -]?){13,19}\b`: from a digit that
// starts a word, 13 to 19 digits, each followed by at most one blank or
// hyphen, ending where a word boundary falls.
std::optional<Span> next_card_match(std::string_view narrow_text, size_t from);

// The IBAN pattern `\b[A-Z]{2}\d{2}(?:[A-Z0-9]{10,30}|(?:[ ][A-Z0-9]{4}){2,7}(?:[ ][A-Z0-9]{1,3})?)\b`:
// two capitals that start a word and two digits, then 10 to 30 capitals and
// digits in one piece, or two to seven groups of four after blanks with an
// optional shorter group last.
std::optional<Span> next_iban_match(std::string_view narrow_text, size_t from);

// The social security number pattern `\b\d{3}-\d{2}-\d{4}\b`.
std::optional<Span> next_ssn_match(std::string_view narrow_text, size_t from);

// The IPv4 address pattern `\b(?:\d{1,3}\.){3}\d{1,3}\b`.
std::optional<Span> next_ipv4_match(std::string_view narrow_text, size_t from);

// Whether an all-ASCII text matches the whole-date pattern
// `^(\d{4}[-/.]\d{1,2}[-/.]\d{1,2}|\d{1,2}[-/.]\d{1,2}[-/.]\d{4})$`.
bool is_whole_date(std::string_view ascii_text);

// The text without ASCII white space at either end; on an all-ASCII text the
// same as trimming Unicode white space.
std::string_view trim_ascii_space(std::string_view ascii_text);

// Calls visit(Span) for each successive match found by `next`; visit
// returns false to stop early. None of the patterns matches the empty text.
template <class Next, class Visit>
void for_each_scanned(std::string_view narrow_text, Next&& next, Visit&& visit) {
  size_t from = 0;
  while (std::optional<Span> span = next(narrow_text, from)) {
    if (!visit(*span)) return;
    from = span->end;
  }
}

}  // namespace fenx
